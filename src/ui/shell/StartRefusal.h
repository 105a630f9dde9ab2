#pragma once

#include "shell/SingleInstance.h"

#include <QString>

#include <memory>

class QMessageBox;

namespace murmela {

// Why a start does not run, in whole sentences with what to do: for a running
// window that did not answer, and for an instance on another machine or in
// another pid namespace (which one and since when, and the lock file to
// remove if it crashed). Empty for a claim that lets the start run or handed
// over.
QString startRefusalText(SingleInstance::Claim claim, const std::optional<InstanceLock::Holder>& holder,
                         const QString& lockPath);

// The window that says `text`: a warning a screen reader reads, with one
// button, "Quit", that closes it. The caller shows it (exec()) and ends.
std::unique_ptr<QMessageBox> makeStartRefusalDialog(const QString& text);

}  // namespace murmela
