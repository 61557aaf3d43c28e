/*
 * Replaces an installed program with the contents of a signed zip and starts it again.
 * swapProgram() waits for the old process, verifies the signature, checks the entries, keeps a
 * copy of the old program, unpacks, and calls the starter last; a refusal on the way returns
 * before anything is started. The zip is read into memory once, so the bytes verified are also the
 * bytes checked and unpacked. helperArguments() and parseHelperArguments() carry a request over a
 * command line and must be changed together.
 */
#include "admin/model/PackageSwap.h"

#include "admin/model/ProgramUpdate.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <zip.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace kovira::admin::update {

namespace {

// The archive is only read, so it is discarded and not closed with a write back.
struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// The archive over bytes held by the caller (they must outlive it).
ZipPtr openZip(const QByteArray &bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return nullptr;
    }
    // ZIP_CHECKCONS adds libzip's stricter consistency checks. On success the archive owns the
    // source; on failure the source still belongs to this function, which is why it is freed only
    // then.
    zip_t *z = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z)
        zip_source_free(source);
    zip_error_fini(&error);
    return ZipPtr(z);
}

// An entry's name is a relative path that stays inside the folder.
bool safeName(const QString &name)
{
    // Backslashes and a colon in second place ("C:x") are refused besides a leading slash, so a
    // name in Windows form does not pass.
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(QChar(0))
        || (name.size() > 1 && name.at(1) == u':'))
        return false;
    // ".." is refused as a whole part, wherever it stands: "a/../b" fails although it would stay
    // inside, while "..a" passes. "lib/" splits into "lib" and an empty last part, which is
    // allowed because it marks a folder.
    const QStringList parts = name.split(u'/');
    for (int i = 0; i < parts.size(); ++i) {
        const QString &p = parts.at(i);
        if (p == QLatin1String("..") || p == QLatin1String("."))
            return false;
        if (p.isEmpty() && i != parts.size() - 1) // "a//b"
            return false;
    }
    return true;
}

// The entry's Unix mode, 0 when the archive was not made on Unix.
mode_t unixMode(zip_t *z, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z, index, 0, &system, &attributes) != 0 || system != ZIP_OPSYS_UNIX)
        return 0;
    // The upper 16 bits hold the mode: 0x81ED0000 gives 0100755, a regular file with execute bits.
    // A result of 0 is neither a link nor executable for the callers.
    return mode_t(attributes >> 16);
}

bool readAll(const QString &path, QByteArray *out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *out = f.readAll();
    return f.error() == QFileDevice::NoError;
}

// A process that ended but was not yet reaped by its parent (a zombie) has ended.
bool processAlive(qint64 pid)
{
    // Signal 0 sends nothing and only tests that the process exists; EPERM means that it does,
    // under another user. Zero and negative numbers are stopped first, because kill() would take
    // them as process groups, and so a waitPid of 0 means no wait.
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // Where /proc cannot be read, the answer of kill() stands.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The process name stands in parentheses and may contain some itself, so the last one is
    // searched for. In "12 (a) b) Z 1" the state letter is two characters after it.
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) != "Z";
}

// Writes one entry beside its target and renames it over (a running file keeps its inode).
bool writeEntry(zip_t *z, zip_uint64_t index, const QString &target, mode_t mode)
{
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    zip_file_t *in = zip_fopen_index(z, index, 0);
    if (!in)
        return false;
    // The new file is written in the target's own folder, so the rename stays on one file system
    // and replaces the target in one step.
    const QString part = target + QStringLiteral(".kovira-new");
    QFile out(part);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    char buffer[64 * 1024];
    zip_int64_t n = 0;
    while (ok && (n = zip_fread(in, buffer, sizeof buffer)) > 0)
        ok = out.write(buffer, n) == n;
    // The loop ends on 0 at the end of the entry, on a negative count when reading fails, or on a
    // short write; only the first leaves ok true.
    ok = ok && n == 0;
    zip_fclose(in);
    out.close();
    // Only the execute bits are taken from the archive. They are set before the rename, so the
    // program does not appear under its final name without them.
    if (ok && (mode & 0111))
        QFile::setPermissions(part, QFile::permissions(part) | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    ok = ok && std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) == 0;
    // A failed entry leaves no partial file behind, and the target keeps its old content.
    if (!ok)
        QFile::remove(part);
    return ok;
}

} // namespace

bool packageIsSafe(const QByteArray &bytes, QString *why)
{
    const auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    ZipPtr z = openZip(bytes);
    if (!z)
        return fail(QStringLiteral("not a zip archive"));
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count <= 0)
        return fail(QStringLiteral("an empty archive"));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        // A name that cannot be read becomes an empty string, which safeName() refuses.
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (!safeName(name))
            return fail(QStringLiteral("entry outside the folder: ") + name);
        // An entry unpacked through a link could land outside the folder, so one link refuses the
        // whole package.
        if (S_ISLNK(unixMode(z.get(), zip_uint64_t(i))))
            return fail(QStringLiteral("a link: ") + name);
    }
    return true;
}

bool isPackage(const QByteArray &bytes)
{
    // Checks only that the archive opens and is not empty; the names of its entries are left to
    // packageIsSafe().
    ZipPtr z = openZip(bytes);
    return z && zip_get_num_entries(z.get(), 0) > 0;
}

QString swapMessage(SwapResult result)
{
    switch (result) {
    case SwapResult::Started:
        return {};
    case SwapResult::StillRunning:
        return QStringLiteral("Το πρόγραμμα δεν τερματίστηκε εγκαίρως· η νέα έκδοση δεν εγκαταστάθηκε.");
    case SwapResult::NotSigned:
        return ProgramUpdate::signatureErrorText();
    case SwapResult::BadPackage:
        return QStringLiteral("Το πακέτο της νέας έκδοσης δεν είναι έγκυρο· δεν εγκαταστάθηκε.");
    case SwapResult::WriteFailed:
        return QStringLiteral("Η νέα έκδοση δεν γράφτηκε στον φάκελο του προγράμματος.");
    case SwapResult::StartFailed:
        return QStringLiteral("Η νέα έκδοση δεν ξεκίνησε.");
    // Leaves the switch for the text at the end, which also answers a value outside the enum.
    case SwapResult::BadArguments:
        break;
    }
    return QStringLiteral("Λάθος παράμετροι του προγράμματος εγκατάστασης.");
}

QString helperPath(const QString &programPath)
{
    // "/opt/k/app" gives "/opt/k/kovira-update".
    return QFileInfo(programPath).absolutePath() + QStringLiteral("/kovira-update");
}

QString oldProgramPath(const QString &programPath)
{
    // "/opt/k/app" gives "/opt/k/Temp/Old_Version_app".
    const QFileInfo p(programPath);
    return p.absolutePath() + QStringLiteral("/Temp/Old_Version_") + p.fileName();
}

SwapResult swapProgram(const SwapRequest &request, const Starter &start)
{
    // The folder to unpack into is derived from this path; a relative one would depend on the
    // helper's working directory.
    if (request.program.isEmpty() || !QFileInfo(request.program).isAbsolute())
        return SwapResult::BadArguments;
    QElapsedTimer waited;
    waited.start();
    while (processAlive(request.waitPid)) {
        // The cast comes before the multiplication, so a large number of seconds does not overflow
        // an int.
        if (waited.elapsed() > qint64(request.waitSeconds) * 1000)
            return SwapResult::StillRunning;
        QThread::msleep(100);
    }

    if (!request.package.isEmpty()) {
        QByteArray zip, signature, key;
        // A file that cannot be read counts the same as a signature that does not match.
        if (!readAll(request.package, &zip) || !readAll(request.signatureFile, &signature) || !readAll(request.publicKeyFile, &key)
            || !SignatureVerifier::verify(key, zip, signature))
            return SwapResult::NotSigned;
        // All entries are checked before the first write, so a bad name at the end of the archive
        // does not leave the folder half replaced.
        if (!packageIsSafe(zip))
            return SwapResult::BadPackage;
        ZipPtr z = openZip(zip);
        if (!z)
            return SwapResult::BadPackage;

        const QString folder = QFileInfo(request.program).absolutePath();
        QDir().mkpath(folder + QStringLiteral("/Temp"));
        const QString old = oldProgramPath(request.program);
        // QFile::copy() does not overwrite, so the copy kept from the previous swap must go first.
        QFile::remove(old);
        if (QFileInfo::exists(request.program) && !QFile::copy(request.program, old))
            return SwapResult::WriteFailed;

        // The slash at the end keeps a sibling from matching: "/opt/k2/" does not start with
        // "/opt/k/", though "/opt/k2" starts with "/opt/k".
        const QString root = QFileInfo(folder).canonicalFilePath() + u'/';
        const zip_int64_t count = zip_get_num_entries(z.get(), 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const QString name = QString::fromUtf8(zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS));
            const QString target = QDir::cleanPath(folder + u'/' + name);
            const QString parent = name.endsWith(u'/') ? target : QFileInfo(target).absolutePath();
            if (!QDir().mkpath(parent))
                return SwapResult::WriteFailed;
            // A link already in the folder does not lead an entry out of it.
            if (!(QFileInfo(parent).canonicalFilePath() + u'/').startsWith(root))
                return SwapResult::BadPackage;
            if (name.endsWith(u'/'))
                continue;
            if (!writeEntry(z.get(), zip_uint64_t(i), target, unixMode(z.get(), zip_uint64_t(i))))
                return SwapResult::WriteFailed;
        }
        // Removed only after every entry was written; after a failure both files are still there.
        QFile::remove(request.package);
        QFile::remove(request.signatureFile);
    }
    // An empty starter is tested first, since calling an empty std::function throws. A restart
    // without a package comes straight here after the wait.
    if (!start || !start(request.program, request.arguments))
        return SwapResult::StartFailed;
    return SwapResult::Started;
}

QStringList helperArguments(const SwapRequest &r)
{
    QStringList out{QStringLiteral("--program"), r.program, QStringLiteral("--wait-pid"), QString::number(r.waitPid),
                    QStringLiteral("--wait-seconds"), QString::number(r.waitSeconds)};
    if (!r.package.isEmpty())
        out << QStringLiteral("--package") << r.package << QStringLiteral("--signature") << r.signatureFile << QStringLiteral("--key")
            << r.publicKeyFile;
    // Ends the helper's own options, so a program argument such as "--key" is not read as one of
    // them.
    out << QStringLiteral("--");
    out << r.arguments;
    return out;
}

bool parseHelperArguments(const QStringList &arguments, SwapRequest *r)
{
    *r = SwapRequest{};
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--")) {
            r->arguments = arguments.mid(i + 1);
            break;
        }
        // Every option before "--" takes a value, so one standing last is an error. {"--program",
        // "/opt/k/app", "--", "-x"} gives that program and the single argument "-x".
        if (i + 1 >= arguments.size())
            return false;
        const QString v = arguments.at(++i);
        if (a == QLatin1String("--program"))
            r->program = v;
        else if (a == QLatin1String("--package"))
            r->package = v;
        else if (a == QLatin1String("--signature"))
            r->signatureFile = v;
        else if (a == QLatin1String("--key"))
            r->publicKeyFile = v;
        else if (a == QLatin1String("--wait-pid"))
            r->waitPid = v.toLongLong();
        else if (a == QLatin1String("--wait-seconds"))
            r->waitSeconds = v.toInt();
        else
            return false;
    }
    // A package needs both its signature and the key; a restart needs just the program. That the
    // path is absolute is checked later, in swapProgram().
    return !r->program.isEmpty() && (r->package.isEmpty() || (!r->signatureFile.isEmpty() && !r->publicKeyFile.isEmpty()));
}

} // namespace kovira::admin::update
