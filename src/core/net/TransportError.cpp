/*
 * Builds the TransportError values that exchanges throw. The constructor keeps the kind, the
 * failing address and libcurl's result code and wording for the log. Each named factory fixes a
 * kind and a result code, then marks the error either as an unreadable answer (unreadable_) or
 * with its own sentence (explanation_). description() prefers that sentence and otherwise words
 * the kind.
 */
#include "net/TransportError.h"

#include <QUrl>

namespace murmela {

TransportError::TransportError(Kind kind, QString failingUrl, int networkError, QString networkErrorText)
    : kind_(kind),
      failingUrl_(std::move(failingUrl)),
      networkError_(networkError),
      networkErrorText_(std::move(networkErrorText)) {}

// Sets no explanation_, so description() gives the generic badServerResponse wording, while the
// byte bound goes only into networkErrorText_ for the log. unreadable_ tells callers that a retry
// would not help.
TransportError TransportError::oversizedAnswer(QString failingUrl, qint64 maxBytes) {
  // libcurl's "write error" (23): the answer was refused while it was read.
  TransportError error(Kind::badServerResponse, std::move(failingUrl), 23,
                       QStringLiteral("The answer is larger than %1 bytes.").arg(maxBytes));
  error.unreadable_ = true;
  return error;
}

TransportError TransportError::refusedEncoding(QString failingUrl, const QByteArray& encoding) {
  // The encoding name is cut to 64 bytes and read as Latin-1, so an unusual header value cannot
  // make the message arbitrarily long.
  TransportError error(Kind::badServerResponse, std::move(failingUrl), 23,
                       QStringLiteral("The answer is encoded as %1, which was not offered.")
                           .arg(QString::fromLatin1(encoding.left(64))));
  error.unreadable_ = true;
  return error;
}

TransportError TransportError::tooSlow(QString failingUrl, qint64 bytes, double seconds) {
  // For example, bytes 1000 and seconds 30 give "fewer than 1000 bytes arrived in 30 seconds.".
  // The same text is kept as networkErrorText_ and as explanation_, so description() shows it
  // instead of "The request timed out."
  const QString text = QStringLiteral("The connection is too slow: fewer than %1 bytes arrived in %2 seconds.")
                           .arg(bytes)
                           .arg(seconds);
  // libcurl's "timeout was reached" (28).
  TransportError error(Kind::timedOut, std::move(failingUrl), 28, text);
  error.explanation_ = text;
  return error;
}

TransportError TransportError::tooManyRedirects(QString failingUrl, int limit) {
  const QString text = QStringLiteral("The server redirected the request more than %1 times.").arg(limit);
  // libcurl's "too many redirects" (47).
  TransportError error(Kind::badServerResponse, std::move(failingUrl), 47, text);
  error.explanation_ = text;
  return error;
}

TransportError TransportError::insecureRedirect(QString failingUrl, const QString& target) {
  // The target is cut to 200 characters. The code 47 is shared with tooManyRedirects, so only the
  // explanation tells the two apart.
  const QString text =
      QStringLiteral("The server redirected a secure request to an insecure address (%1).").arg(target.left(200));
  TransportError error(Kind::badServerResponse, std::move(failingUrl), 47, text);
  error.explanation_ = text;
  return error;
}

TransportError TransportError::notHttp(QString failingUrl, int networkError, QString networkErrorText) {
  TransportError error(Kind::badServerResponse, std::move(failingUrl), networkError, std::move(networkErrorText));
  error.explanation_ = QStringLiteral("The server's answer is not HTTP.");
  return error;
}

TransportError TransportError::headTooLarge(QString failingUrl, int networkError, QString networkErrorText) {
  TransportError error(Kind::badServerResponse, std::move(failingUrl), networkError, std::move(networkErrorText));
  error.explanation_ = QStringLiteral("The server sent too much before its answer.");
  return error;
}

TransportError TransportError::proxyUnreachable(QString failingUrl, const QByteArray& proxy, int networkError,
                                                QString networkErrorText) {
  // Keeps libcurl's own result and text for the log, while explanation_ names the proxy rather
  // than the server.
  TransportError error(Kind::cannotConnect, std::move(failingUrl), networkError, std::move(networkErrorText));
  // Its address as the settings give it, less any user name and password.
  error.explanation_ = QStringLiteral("Could not connect to the proxy %1.")
                           .arg(QUrl(QString::fromUtf8(proxy)).toString(QUrl::RemoveUserInfo));
  return error;
}

QString TransportError::description() const {
  // A factory's sentence wins over the kind's wording, whatever the kind.
  if (!explanation_.isEmpty()) return explanation_;
  switch (kind_) {
    case Kind::timedOut: return QStringLiteral("The request timed out.");
    case Kind::cannotConnect: return QStringLiteral("Could not connect to the server.");
    case Kind::hostNotFound: return QStringLiteral("A server with the specified hostname could not be found.");
    case Kind::connectionLost: return QStringLiteral("The network connection was lost.");
    case Kind::secureConnectionFailed:
      return QStringLiteral("A secure connection to the server could not be made.");
    case Kind::badURL: return QStringLiteral("The server address is not a valid URL.");
    case Kind::badServerResponse: return QStringLiteral("The server returned an unexpected answer.");
    case Kind::other:
      // Only the other kind adds libcurl's wording to what the user sees, because it has no
      // sentence of its own.
      if (networkErrorText_.isEmpty()) return QStringLiteral("The network request failed.");
      return QStringLiteral("The network request failed: ") + networkErrorText_;
  }
  // Reached only when kind_ holds none of the enum's listed values.
  return QStringLiteral("The network request failed.");
}

}  // namespace murmela
