/*
 * A worker on a thread of its own accepts loopback connections, buffers each socket's bytes until
 * parseRequest sees a whole request, then asks respond for the answer and writes it back, delayed,
 * held, dropped, raw or in timed pieces. The test thread scripts answers through enqueue,
 * setHandler and setFallback and reads what was recorded; both sides share one mutex. respond and
 * noteAbandoned signal a condition variable that the wait methods block on. Each connection
 * carries one request and closes after its answer.
 */
#include "support/ScriptedHttpServer.h"

#include <QEventLoop>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <future>

namespace murmela::test {
namespace {

// Only the phrase: the status number is written separately, and any unlisted code gets the generic
// "Status".
QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// Parses one complete request from the buffer; false while more bytes are needed.
bool parseRequest(const QByteArray& buffer, RecordedRequest* request) {
  // No blank line yet means the headers are incomplete, so the caller keeps buffering.
  const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
  if (headerEnd < 0) return false;
  // Splitting on '\n' and trimming each line accepts both CRLF and bare LF line ends.
  const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
  const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
  request->method = requestLine.value(0);
  request->target = requestLine.value(1);
  // The path drops the query, e.g. "/v1/items?page=2" gives "/v1/items".
  const qsizetype query = request->target.indexOf('?');
  request->path = query >= 0 ? request->target.left(query) : request->target;
  request->headers.clear();
  qsizetype contentLength = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    // A line with no colon, or one starting with it, has no name and is skipped.
    if (colon <= 0) continue;
    const QByteArray name = line.left(colon).trimmed();
    const QByteArray value = line.mid(colon + 1).trimmed();
    request->headers.append({name, value});
    // Without a Content-Length the body is empty; if it appears twice, the last one wins.
    if (name.compare("content-length", Qt::CaseInsensitive) == 0) contentLength = value.toLongLong();
  }
  // The whole body must be buffered too: with headers ending at offset 40 and a length of 10, 54
  // bytes are needed.
  if (buffer.size() < headerEnd + 4 + contentLength) return false;
  request->body = buffer.mid(headerEnd + 4, contentLength);
  return true;
}

}  // namespace

ScriptedResponse ScriptedResponse::json(int status, const QByteArray& body) {
  ScriptedResponse response;
  response.status = status;
  response.body = body;
  response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
  return response;
}

ScriptedResponse ScriptedResponse::text(int status, const QByteArray& body) {
  ScriptedResponse response;
  response.status = status;
  response.body = body;
  response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain; charset=utf-8")));
  return response;
}

ScriptedResponse ScriptedResponse::dropped() {
  ScriptedResponse response;
  response.dropConnection = true;
  return response;
}

ScriptedResponse ScriptedResponse::rawBytes(const QByteArray& bytes) {
  ScriptedResponse response;
  response.raw = bytes;
  return response;
}

// Returns itself so scripts can chain, e.g. json(...).withHeader(...).withDelay(...).
ScriptedResponse& ScriptedResponse::withHeader(const QByteArray& name, const QByteArray& value) {
  headers.append({name, value});
  return *this;
}

ScriptedResponse& ScriptedResponse::withDelay(int milliseconds) {
  delayMs = milliseconds;
  return *this;
}

// An empty result cannot tell a missing header from an empty value; hasHeader can.
QByteArray RecordedRequest::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers)
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const {
  for (const auto& header : headers)
    if (header.first.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Lives on the server thread: accepts connections, reads requests, writes answers.
class ScriptedHttpServer::Worker : public QObject {
 public:
  explicit Worker(ScriptedHttpServer* owner) : owner_(owner) {
    // One signal can stand for several pending connections, so the loop drains them all.
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) accept(socket);
    });
  }

  // Port 0 lets the system pick a free port; 0 is returned when listening fails.
  quint16 listen() { return server_.listen(QHostAddress::LocalHost, 0) ? server_.serverPort() : 0; }

  void releaseHeld() {
    // The list is taken out before the sends run, so a later releaseHeld does not send them again.
    for (const std::function<void()>& send : std::exchange(held_, {})) send();
  }

 private:
  void accept(QTcpSocket* socket) {
    // Per-connection state shared by the two lambdas below, outliving each single call.
    auto buffer = std::make_shared<QByteArray>();
    auto answered = std::make_shared<bool>(false);  // the request is complete
    auto replied = std::make_shared<bool>(false);   // its answer has begun
    connect(socket, &QTcpSocket::disconnected, this, [this, socket, answered, replied] {
      // Counts only a connection whose request was complete but whose answer had not begun.
      if (*answered && !*replied) owner_->noteAbandoned();
      socket->deleteLater();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, answered, replied] {
      buffer->append(socket->readAll());
      RecordedRequest request;
      // The whole buffer is parsed again on each read; once answered, further bytes are ignored.
      if (*answered || !parseRequest(*buffer, &request)) return;
      *answered = true;
      const ScriptedResponse response = owner_->respond(request);
      // A delayed or held send may run after the socket was deleted on disconnect; the guard turns
      // it into nothing.
      QPointer<QTcpSocket> guarded(socket);
      auto send = [this, guarded, response, replied] {
        if (!guarded) return;
        *replied = true;
        answer(guarded, response);
      };
      // Even with no delay the answer goes out through a timer, after this read handler returns.
      if (response.held)
        held_.append(send);
      else
        QTimer::singleShot(response.delayMs, Qt::PreciseTimer, this, send);
    });
  }

  void answer(QTcpSocket* socket, const ScriptedResponse& response) {
    // Dropping comes first and writes no byte at all.
    if (response.dropConnection) {
      socket->abort();
      socket->deleteLater();
      return;
    }
    // Raw bytes replace status, headers and body, then the connection closes gracefully.
    if (!response.raw.isEmpty()) {
      socket->write(response.raw);
      socket->disconnectFromHost();
      return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
    // Chunked replaces Content-Length; with omitContentLength neither is sent and the close ends
    // the body.
    if (response.chunkedWithoutLength) {
      head += "Transfer-Encoding: chunked\r\n";
    } else if (!response.omitContentLength) {
      head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    socket->write(head);

    QList<QByteArray> pieces;
    // Pieces are chunkSize long, else one piece holds the whole body: 10 bytes with chunkSize 4
    // give 4, 4 and 2.
    const int size = response.chunkSize > 0 ? response.chunkSize : static_cast<int>(std::max<qsizetype>(response.body.size(), 1));
    for (qsizetype at = 0; at < response.body.size(); at += size) pieces.append(response.body.mid(at, size));
    writePieces(QPointer<QTcpSocket>(socket), pieces, 0, response);
  }

  void writePieces(QPointer<QTcpSocket> socket, QList<QByteArray> pieces, qsizetype index, const ScriptedResponse& response) {
    if (!socket) return;
    // index counts pieces across repeats: 3 pieces with repeatBody 2 send indices 0 to 5, then
    // end. An empty body ends at once.
    if (pieces.isEmpty() || index / pieces.size() >= response.repeatBody) {
      if (response.chunkedWithoutLength) socket->write("0\r\n\r\n");
      socket->disconnectFromHost();
      return;
    }
    const QByteArray& piece = pieces[index % pieces.size()];
    // More than a piece still queued means the client lags; the same index is retried in 1 ms.
    if (socket->bytesToWrite() > piece.size()) {  // a client slower than the pieces: wait for it
      QTimer::singleShot(1, this, [=, this] { writePieces(socket, pieces, index, response); });
      return;
    }
    if (response.chunkedWithoutLength) {
      // Each chunk is its size in hex, CRLF, the data, CRLF.
      socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
    } else {
      socket->write(piece);
    }
    socket->flush();
    // The next piece is written from a timer, letting the event loop push this one out first.
    QTimer::singleShot(response.chunkIntervalMs, this, [this, socket, pieces, index, response] {
      writePieces(socket, pieces, index + 1, response);
    });
  }

  ScriptedHttpServer* owner_;
  QTcpServer server_;
  QList<std::function<void()>> held_;
};

// Blocks until the worker listens; the worker lives on the thread function's stack until the loop
// ends, and port_ is 0 if listening failed.
ScriptedHttpServer::ScriptedHttpServer() {
  std::promise<quint16> listening;
  std::future<quint16> port = listening.get_future();
  thread_.reset(QThread::create([this, &listening] {
    Worker worker(this);
    // Set before the promise is fulfilled, so worker_ is visible to the constructing thread once
    // port.get() returns.
    worker_ = &worker;
    listening.set_value(worker.listen());
    QEventLoop loop;  // QThread::quit() ends it
    loop.exec();
  }));
  thread_->start();
  port_ = port.get();
}

ScriptedHttpServer::~ScriptedHttpServer() {
  // Waiting for the thread ends the worker before the shared state it calls into is destroyed.
  thread_->quit();
  thread_->wait();
}

QString ScriptedHttpServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

QUrl ScriptedHttpServer::url(const QString& path) const { return QUrl(baseUrl() + path); }

void ScriptedHttpServer::releaseHeld() {
  // Queued onto the worker's thread, since only that thread touches the held list.
  QMetaObject::invokeMethod(worker_, [worker = worker_] { worker->releaseHeld(); }, Qt::QueuedConnection);
}

void ScriptedHttpServer::enqueue(const QByteArray& path, ScriptedResponse response) {
  std::lock_guard guard(lock_);
  // Queued answers are used one per request, in order, before any handler for that path.
  queues_[path].push_back(std::move(response));
}

void ScriptedHttpServer::setDefault(const QByteArray& path, ScriptedResponse response) {
  // The captured response is copied out for each request.
  setHandler(path, [response](const RecordedRequest&) { return response; });
}

void ScriptedHttpServer::setHandler(const QByteArray& path, Handler handler) {
  std::lock_guard guard(lock_);
  handlers_.insert(path, std::move(handler));
}

void ScriptedHttpServer::setFallback(Handler handler) {
  std::lock_guard guard(lock_);
  fallback_ = std::move(handler);
}

// Held answers in the worker and open connections are not touched.
void ScriptedHttpServer::reset() {
  std::lock_guard guard(lock_);
  queues_.clear();
  handlers_.clear();
  fallback_ = nullptr;
  requests_.clear();
  abandoned_ = 0;
}

QList<RecordedRequest> ScriptedHttpServer::requests() const {
  std::lock_guard guard(lock_);
  return requests_;
}

QList<RecordedRequest> ScriptedHttpServer::requests(const QByteArray& path) const {
  std::lock_guard guard(lock_);
  QList<RecordedRequest> matching;
  for (const RecordedRequest& request : requests_)
    if (request.path == path) matching.append(request);
  return matching;
}

qsizetype ScriptedHttpServer::requestCount() const {
  std::lock_guard guard(lock_);
  return requests_.size();
}

bool ScriptedHttpServer::waitForRequestCount(qsizetype count, int timeoutMs) const {
  std::unique_lock guard(lock_);
  // Wakes on each notify from respond or noteAbandoned; false when the timeout passes first.
  return arrived_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= count; });
}

qsizetype ScriptedHttpServer::abandonedCount() const {
  std::lock_guard guard(lock_);
  return abandoned_;
}

bool ScriptedHttpServer::waitForAbandonedCount(qsizetype count, int timeoutMs) const {
  std::unique_lock guard(lock_);
  return arrived_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return abandoned_ >= count; });
}

void ScriptedHttpServer::noteAbandoned() {
  std::lock_guard guard(lock_);
  ++abandoned_;
  arrived_.notify_all();
}

ScriptedResponse ScriptedHttpServer::respond(const RecordedRequest& request) {
  Handler handler;
  {
    std::lock_guard guard(lock_);
    requests_.append(request);
    // Stamped under the lock just before waiters are woken.
    requests_.last().arrivedAt = std::chrono::steady_clock::now();
    arrived_.notify_all();
    auto queue = queues_.find(request.path);
    if (queue != queues_.end() && !queue->empty()) {
      ScriptedResponse response = std::move(queue->front());
      queue->pop_front();
      return response;
    }
    // A per-path handler, else the fallback; it runs after the lock is released, so it may call
    // back into this server without deadlocking.
    handler = handlers_.value(request.path, fallback_);
  }
  if (handler) return handler(request);
  // Unscripted paths get a 404 naming the path.
  return ScriptedResponse::text(404, "no script for " + request.path);
}

}  // namespace murmela::test
