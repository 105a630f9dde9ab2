/*
 * Builds each kind of share-link failure through a named constructor that fills only the fields
 * that kind reads, and turns it into two texts: errorDescription for logs and description(),
 * userFacingMessage for screens. One string, message_, carries the invalid answer's text, the HTTP
 * body or the unrecorded link's reason, depending on the kind. A notRecorded error reads
 * differently by whether liveUntil is set: set means revoking the link failed too.
 */
#include "sharelinks/ShareLinkError.h"

#include <QLocale>

namespace murmela {

namespace {
// Shown wherever the detail would not help the user: a bad answer, a refused token, or a server
// failure.
const QString kGenericFailure = QStringLiteral("Couldn't create share link. Try again in a moment.");
}

ShareLinkError ShareLinkError::invalidResponse(QString message) {
  ShareLinkError error(Kind::invalidResponse);
  error.message_ = std::move(message);
  return error;
}

ShareLinkError ShareLinkError::rateLimited(std::optional<qint64> limit) {
  ShareLinkError error(Kind::rateLimited);
  error.limit_ = limit;
  return error;
}

// ShareLinkClient passes status 0 with "Network failure" after a second network failure in a row.
ShareLinkError ShareLinkError::httpFailed(int status, QString body) {
  ShareLinkError error(Kind::httpFailed);
  error.status_ = status;
  error.message_ = std::move(body);
  return error;
}

ShareLinkError ShareLinkError::unauthorized() { return ShareLinkError(Kind::unauthorized); }

ShareLinkError ShareLinkError::notRecorded(QString reason, std::optional<Date> liveUntil) {
  ShareLinkError error(Kind::notRecorded);
  error.message_ = std::move(reason);
  error.liveUntil_ = liveUntil;
  return error;
}

QString ShareLinkError::errorDescription() const {
  switch (kind_) {
    case Kind::invalidResponse:
      return QStringLiteral("Share link returned an invalid response: ") + message_;
    case Kind::rateLimited: {
      QString text = QStringLiteral("You've created a lot of shares today. Try again tomorrow.");
      // Without a limit (the 429's envelope could not be read) the sentence stands alone; with a
      // limit of 50 it ends " Daily limit: 50.".
      if (limit_) text += QStringLiteral(" Daily limit: ") + QString::number(*limit_) + QLatin1Char('.');
      return text;
    }
    case Kind::httpFailed:
      return QStringLiteral("Share link HTTP ") + QString::number(status_) + QStringLiteral(": ") + message_;
    case Kind::unauthorized:
      return QStringLiteral("Share link authorization failed.");
    case Kind::notRecorded:
      return QStringLiteral("Share link could not be recorded") +
             (liveUntil_ ? QStringLiteral(" nor revoked: ") : QStringLiteral(" and was revoked: ")) + message_;
  }
  // Reached only by a Kind value outside the enum's five.
  return {};
}

QString ShareLinkError::userFacingMessage() const {
  switch (kind_) {
    case Kind::rateLimited:
      return errorDescription();
    case Kind::httpFailed:
      // A 4xx answer shows its status and body, and so does the network failure's status 0, as
      // "Share link HTTP 0: Network failure"; a 503 shows the generic text.
      return status_ < 500 ? errorDescription() : kGenericFailure;
    case Kind::invalidResponse:
    case Kind::unauthorized:
      return kGenericFailure;
    case Kind::notRecorded:
      // No liveUntil means the revoke went through, so no link is left live.
      if (!liveUntil_)
        return QStringLiteral(
                   "No link was kept: its record could not be saved, and My Shares could never have listed or "
                   "revoked it. ") +
               message_;
      // The expiry is shown as a date only, in local time and the locale's long format.
      return QStringLiteral(
                 "A link was made but its record could not be saved, and revoking it failed: it stays live until "
                 "%1, and My Shares cannot list it. ")
                 .arg(QLocale().toString(liveUntil_->toQDateTime().toLocalTime().date(), QLocale::LongFormat)) +
             message_;
  }
  // Reached only by a Kind value outside the enum's five.
  return kGenericFailure;
}

}  // namespace murmela
