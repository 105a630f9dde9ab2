#include "net/TransferFailure.h"

#include <curl/curl.h>

namespace murmela {
namespace {

TransportError::Kind kindOf(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_CONNECT:
      return TransportError::Kind::cannotConnect;
    case CURLE_COULDNT_RESOLVE_HOST:
      return TransportError::Kind::hostNotFound;
    case CURLE_OPERATION_TIMEDOUT:
      return TransportError::Kind::timedOut;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return TransportError::Kind::connectionLost;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
      return TransportError::Kind::secureConnectionFailed;
    case CURLE_URL_MALFORMAT:
      return TransportError::Kind::badURL;
    default:
      return TransportError::Kind::other;
  }
}

}  // namespace

TransportError transferFailure(int result, const TransferFacts& facts) {
  const auto code = static_cast<CURLcode>(result);
  const QString text = QString::fromUtf8(curl_easy_strerror(code));
  const bool inHead = !facts.headComplete;
  // libcurl 7.88 ends a head past 300 KiB with a receive error, and one
  // header line past 100 KiB (a status line too) as out of memory; later
  // versions end both with CURLE_TOO_LARGE (100).
  constexpr int kTooLarge = 100;
  constexpr qint64 kHeadCeilingBytes = 256 * 1024;
  if (inHead && (result == kTooLarge || code == CURLE_OUT_OF_MEMORY ||
                 (code == CURLE_RECV_ERROR && facts.headBytes >= kHeadCeilingBytes)))
    return TransportError::headTooLarge(facts.address, result, text);
  // "Received HTTP/0.9 when not allowed" (no status line), an unknown HTTP
  // version or status code, a header line that is none. (The address was an
  // http or https one before libcurl took it: the protocol is the answer's.)
  if (code == CURLE_UNSUPPORTED_PROTOCOL || (inHead && code == CURLE_WEIRD_SERVER_REPLY))
    return TransportError::notHttp(facts.address, result, text);
  TransportError::Kind kind = kindOf(code);
  if (!facts.proxy.isEmpty() && code == CURLE_COULDNT_CONNECT)
    return TransportError::proxyUnreachable(facts.address, facts.proxy, result, text);
  if (facts.status > 0 && kind == TransportError::Kind::other) kind = TransportError::Kind::connectionLost;
  return TransportError(kind, facts.address, result, text);
}

}  // namespace murmela
