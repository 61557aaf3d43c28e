#pragma once

// The swap of the program for a new version, done by the helper program kovira-update
// once the program has ended (a running program is never overwritten by itself): it waits
// for the program's process, within a time limit; verifies the package's signature again
// (the file in Temp could have been changed since the download); keeps the old program as
// Temp/Old_Version_<program>; unpacks the zip with every entry inside the program's folder
// (no absolute names, no "..", no links), each file written beside its target and renamed
// over it; and starts the new program with an argument list. Without a package it only
// waits and restarts (the restart of a program installed from the database).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace kovira::admin::update {

// The zip's entries as they would land under `folder`; false (and *why) when the archive
// cannot be read or an entry would leave the folder or is a link.
bool packageIsSafe(const QByteArray &zip, QString *why = nullptr);
// The bytes are a readable zip archive with at least one entry.
bool isPackage(const QByteArray &zip);

struct SwapRequest {
    QString program;       // the program to replace and start (absolute)
    QString package;       // the zip; empty: restart only
    QString signatureFile; // the package's detached signature
    QString publicKeyFile; // the installation's public key (PEM)
    qint64 waitPid = 0;    // the process to wait for (0: none)
    int waitSeconds = 60;
    QStringList arguments; // for the started program
};

enum class SwapResult { Started, StillRunning, NotSigned, BadPackage, WriteFailed, StartFailed, BadArguments };
QString swapMessage(SwapResult result);

using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;

// Does the swap; `start` starts the new program (detached in the helper, watched in tests).
SwapResult swapProgram(const SwapRequest &request, const Starter &start);

// The helper's command line for a request, and back.
QStringList helperArguments(const SwapRequest &request);
bool parseHelperArguments(const QStringList &arguments, SwapRequest *request);

// The helper beside the program.
QString helperPath(const QString &programPath);
// The old program's copy kept in Temp.
QString oldProgramPath(const QString &programPath);

} // namespace kovira::admin::update
