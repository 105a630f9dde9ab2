#pragma once

#include "net/TransportError.h"

#include <QByteArray>
#include <QString>

namespace murmela {

// What an exchange knew when libcurl ended its transfer with a failure.
struct TransferFacts {
  QString address;            // the request's
  long status = 0;            // of the latest status line; 0: none came
  bool headComplete = false;  // the final answer's headers all came
  qint64 headBytes = 0;       // header lines received, of every answer
  // The proxy the request went through where the exchange chose it (the
  // installed lookup's); empty: none, or the environment's as libcurl reads it.
  QByteArray proxy;
};

// The TransportError a failed libcurl result (a CURLcode) stands for, said as
// what happened: an answer that is not HTTP, more head than libcurl takes, a
// proxy that could not be reached, else the result's kind. A failure after a
// status line that has no kind of its own is a body cut short: the
// connection was lost.
TransportError transferFailure(int result, const TransferFacts& facts);

}  // namespace murmela
