// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Handing a file or web address to another program without ever waiting for it on the
// window's thread, and hearing when that program could not show it.

#include <QProcessEnvironment>
#include <QStringList>
#include <QUrl>

#include <functional>

class QObject;

namespace app {

// The program and arguments of a desktop entry's Exec value for `url`: quoting undone, %u
// and %U give the address, %f and %F its local path, %% a percent sign, other field codes
// nothing. Empty for an Exec value it cannot read.
QStringList execCommand(const QString& exec, const QUrl& url);

// The command that shows `url` in a graphical web browser: the desktop's default program
// for https addresses (mimeapps.list, then what installed programs announce), skipping
// programs that need a terminal, else Debian's x-www-browser. Empty when there is none.
QStringList browserCommand(const QUrl& url, const QProcessEnvironment& environment);

// Starts `command` and returns at once. If it cannot be started, crashes or ends with a
// non-zero status, `onFailure` runs from the event loop, unless `context` is gone by then.
// A program still running when the window closes is left running: a viewer the user opened
// outlives the window.
void startWatched(const QStringList& command, QObject* context, std::function<void()> onFailure);

} // namespace app
