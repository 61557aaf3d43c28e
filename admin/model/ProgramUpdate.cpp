/*
 * Passes a program file through the database and swaps the running program for it. store() reads
 * the file and its detached signature and hands both to one procedure. install() fetches them
 * back, checks the signature in memory and again on the written copy, renames that copy over the
 * program and starts it. Each step runs only if the checks before it passed, and quit is called
 * only after a successful start. The two free functions at the end supply the running data module
 * and settings, and turn results and exceptions into message boxes.
 */
#include "admin/model/ProgramUpdate.h"
#include "admin/model/PackageSwap.h"
#include "admin/procedures/UpdateProcedures.h"

#include "core/model/session/DataModule.h"
#include "core/model/util/Messages.h"
#include "admin/model/AdminSettings.h"
#include "database/Procedure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QThread>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <memory>

namespace kovira {

namespace {

// OpenSSL objects need their own free functions, so these deleters let unique_ptr release them on
// every return path.
struct KeyDeleter {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct CtxDeleter {
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;

// Null is the one answer for empty text, text that does not parse and any key kind other than
// Ed25519 or RSA; both public methods rely on it.
KeyPtr readKey(const QByteArray &pem)
{
    if (pem.isEmpty())
        return nullptr;
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    if (!bio)
        return nullptr;
    KeyPtr key(PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr));
    // The parsed key does not refer to the buffer, so the BIO can go before the key is examined.
    BIO_free(bio);
    if (key && EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519 && EVP_PKEY_id(key.get()) != EVP_PKEY_RSA)
        return nullptr;
    return key;
}

// Empty bytes alone do not mean failure: an empty file gives them with ok true, and a read error
// may leave partial bytes with ok false. Callers must test ok.
QByteArray readAll(const QString &path, bool *ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    if (!*ok)
        return {};
    QByteArray bytes = f.readAll();
    *ok = f.error() == QFileDevice::NoError;
    return bytes;
}

} // namespace

bool SignatureVerifier::isUsableKey(const QByteArray &publicKeyPem) { return readKey(publicKeyPem) != nullptr; }

bool SignatureVerifier::verify(const QByteArray &publicKeyPem, const QByteArray &data, const QByteArray &signature)
{
    const KeyPtr key = readKey(publicKeyPem);
    if (!key || signature.isEmpty())
        return false;
    std::unique_ptr<EVP_MD_CTX, CtxDeleter> ctx(EVP_MD_CTX_new());
    if (!ctx)
        return false;
    // Ed25519 does its own hashing and needs a null digest here; RSA gets SHA-256.
    const bool ed25519 = EVP_PKEY_id(key.get()) == EVP_PKEY_ED25519;
    // Filled by the init call and owned by ctx, so it is not freed separately.
    EVP_PKEY_CTX *pctx = nullptr;
    if (EVP_DigestVerifyInit(ctx.get(), &pctx, ed25519 ? nullptr : EVP_sha256(), nullptr, key.get()) != 1)
        return false;
    // RSA keys default to PKCS#1 v1.5 padding, so PSS must be set explicitly. The automatic salt
    // length accepts whichever length the signer used.
    if (!ed25519) {
        if (EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PSS_PADDING) != 1
            || EVP_PKEY_CTX_set_rsa_pss_saltlen(pctx, RSA_PSS_SALTLEN_AUTO) != 1)
            return false;
    }
    // The one-shot call is required for Ed25519, which has no update and final steps. Errors can
    // be negative, so only exactly 1 counts as verified.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()), size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()))
        == 1;
}

QString ProgramUpdate::message(Result result)
{
    switch (result) {
    case Result::Installed:
    case Result::Stored:
        return {};
    case Result::NotSigned:
        return signatureErrorText();
    case Result::ReadFailed:
        return storeErrorText();
    default:
        return installErrorText();
    }
}

// Both hooks get working defaults that a caller may replace before install(). Making the path
// absolute here keeps the derived folders independent of later changes of the working directory.
ProgramUpdate::ProgramUpdate(Database &db, QString programPath, QByteArray publicKeyPem)
    : startDetached([](const QString &program, const QStringList &arguments) { return QProcess::startDetached(program, arguments); }),
      quit([] { QCoreApplication::exit(0); }), m_db(db), m_program(QFileInfo(programPath).absoluteFilePath()),
      m_key(std::move(publicKeyPem))
{
}

// For /opt/app/tool this gives /opt/app/Temp, and the next two give New_Version_tool and
// Old_Version_tool inside it.
QString ProgramUpdate::tempFolder() const { return QFileInfo(m_program).absolutePath() + QStringLiteral("/Temp"); }
QString ProgramUpdate::newProgramPath() const { return tempFolder() + QStringLiteral("/New_Version_") + QFileInfo(m_program).fileName(); }
QString ProgramUpdate::oldProgramPath() const { return tempFolder() + QStringLiteral("/Old_Version_") + QFileInfo(m_program).fileName(); }

ProgramUpdate::Result ProgramUpdate::store(const QString &fileName)
{
    bool ok = false;
    const QByteArray exe = readAll(fileName, &ok);
    if (!ok || exe.isEmpty())
        return Result::ReadFailed;
    // A missing signature file is no error: an empty signature is stored, and install() later
    // answers NotSigned. One that exists but cannot be read stops the store.
    QByteArray signature;
    if (QFileInfo::exists(signatureFileFor(fileName))) {
        signature = readAll(signatureFileFor(fileName), &ok);
        if (!ok)
            return Result::ReadFailed;
    }
    const ProcResult r = proc::StoreUpdateExe(m_db, {.Exe = exe, .Signature = signature});
    return r.returnValue == 1 ? Result::Stored : Result::NoActiveRow;
}

ProgramUpdate::Result ProgramUpdate::install()
{
    const ProcResult r = m_db.call(QStringLiteral("SelectUpdateExe"));
    // Two active rows are refused just like none, since nothing says which one to install.
    if (r.returnValue != 1 || r.resultSets.isEmpty() || r.resultSet().rowCount() != 1)
        return Result::NoActiveRow;
    const QByteArray exe = r.resultSet().value(0, QStringLiteral("Update_EXE")).toByteArray();
    const QByteArray signature = r.resultSet().value(0, QStringLiteral("Update_EXE_Signature")).toByteArray();
    if (exe.isEmpty())
        return Result::NoActiveRow;
    // Verified in memory first: a file that does not verify never touches the disk.
    if (!SignatureVerifier::verify(m_key, exe, signature))
        return Result::NotSigned;

    if (!QDir().mkpath(tempFolder()))
        return Result::WriteFailed;
    const QString fresh = newProgramPath();
    {
        // QSaveFile puts the file under its final name only at commit, so a failed write leaves no
        // partial program there.
        QSaveFile out(fresh);
        if (!out.open(QIODevice::WriteOnly) || out.write(exe) != exe.size() || !out.commit())
            return Result::WriteFailed;
    }
    // What reached the disk is what was signed.
    bool ok = false;
    const QByteArray written = readAll(fresh, &ok);
    if (!ok || !SignatureVerifier::verify(m_key, written, signature)) {
        QFile::remove(fresh);
        // Identical bytes that fail the check point to the signature; different or unread bytes
        // point to the disk.
        return written == exe ? Result::NotSigned : Result::WriteFailed;
    }
    // Must come before the rename, which carries the permissions along. The old program's flags
    // are kept and read and execute added: 0700 becomes 0755.
    QFile::setPermissions(fresh, QFile::permissions(m_program) | QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                     | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);

    // A copy of the old program stays in the temporary folder until the next update.
    QFile::remove(oldProgramPath());
    // QFile::copy does not overwrite, hence the removal just before. A failed copy does not stop
    // the update.
    if (QFileInfo::exists(m_program))
        QFile::copy(m_program, oldProgramPath());

    // Renamed over the program (the temporary folder lies beside it): the running program
    // keeps its open file, the name points at the new one at once.
    bool replaced = false;
    // At least one attempt is made even with renameRetries at 0. Pauses fall only between
    // attempts, so 5 attempts with 200 ms wait at most 800 ms.
    for (int attempt = 0; attempt < qMax(1, renameRetries) && !replaced; ++attempt) {
        if (attempt > 0)
            QThread::msleep(ulong(retryPauseMs));
        replaced = std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(m_program).constData()) == 0;
    }
    if (!replaced) {
        QFile::remove(fresh);
        return Result::ReplaceFailed;
    }

    bool started = false;
    // The helper receives this process's id to wait for; without a helper the new program starts
    // while this one is still ending.
    if (startDetached && !restartHelper.isEmpty()) {
        admin::update::SwapRequest restart;
        restart.program = m_program;
        restart.waitPid = QCoreApplication::applicationPid();
        restart.arguments = restartArguments;
        started = startDetached(restartHelper, admin::update::helperArguments(restart));
    } else if (startDetached) {
        started = startDetached(m_program, restartArguments);
    }
    // The new file is already in place at this point, but this process keeps running because quit
    // is skipped.
    if (!started)
        return Result::RestartFailed;
    // The default quit only asks the event loop to end, so the result still reaches the caller.
    if (quit)
        quit();
    return Result::Installed;
}

namespace {

void tell(const QString &text)
{
    if (!text.isEmpty())
        ShowMessageBox(QStringLiteral("Αναβάθμιση"), text, QString(), false, false, true, QStringLiteral("Error"));
}

} // namespace

void StoreExeInDatabase(const QString &fileName)
{
    DataModule *dm = DataModule::instance();
    if (!dm || !dm->hasMain()) {
        tell(ProgramUpdate::storeErrorText());
        return;
    }
    try {
        // store() does not use the key, so an empty one is enough.
        ProgramUpdate update(dm->Varnholt(), QCoreApplication::applicationFilePath(), {});
        if (update.store(fileName) != ProgramUpdate::Result::Stored)
            tell(ProgramUpdate::storeErrorText());
    } catch (const std::exception &) {
        tell(ProgramUpdate::storeErrorText());
    }
}

void InstallExeFromDatabase()
{
    DataModule *dm = DataModule::instance();
    if (!dm || !dm->hasMain()) {
        tell(ProgramUpdate::installErrorText());
        return;
    }
    try {
        const AdminSettings settings = AdminSettings::load();
        ProgramUpdate update(dm->Varnholt(), QCoreApplication::applicationFilePath(), settings.publicKeyPem());
        update.renameRetries = settings.renameRetries;
        update.restartArguments = QCoreApplication::arguments().mid(1);
        if (QFileInfo(admin::update::helperPath(QCoreApplication::applicationFilePath())).isExecutable())
            update.restartHelper = admin::update::helperPath(QCoreApplication::applicationFilePath());
        tell(ProgramUpdate::message(update.install()));
    } catch (const std::exception &) {
        tell(ProgramUpdate::installErrorText());
    }
}

} // namespace kovira
