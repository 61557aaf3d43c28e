/*
 * Turns a supplier's product file into lines and feeds them one by one to the stored procedure of
 * the supplier kind. The extension decides the route: plain bytes go straight to catalogueLines(),
 * enciphered ones first pass decipherCatalogue() and a check that the result looks like text.
 * CatalogueImport::run() sends the lines and, after a file's last line, records the file in the
 * history. The place where a failed file is taken up again lives in the CatalogueImport object, so
 * a later attempt has to use the same object. Enciphering and deciphering share the key derivation
 * and tail(), which keeps the two sides in step.
 */
#include "exchange/model/CatalogueFile.h"

#include "core/model/session/Workstation.h"
#include "core/types/TextCodec.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "exchange/procedures/CatalogueFileProcedures.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

#include <memory>

namespace kovira::exchange {

namespace {

constexpr int Block = 8;
// Has to stay a multiple of Block (8192 = 1024 × 8), so that only the last piece of a file can
// leave a remainder for tail().
constexpr int Chunk = 8192;
constexpr int ShortestLine = 21;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Both directions derive their key here; a change in the bytes hashed or their order makes
// existing enciphered files unreadable. Gives nullopt when the digest cannot be computed.
std::optional<QByteArray> catalogueKey(const QByteArray &salt, const QString &passphrase)
{
    QByteArray input = salt;
    const QByteArray utf16(reinterpret_cast<const char *>(passphrase.utf16()), passphrase.size() * 2);
    // size() counts UTF-16 units, two bytes each, and the same number is used here as a byte
    // count: for 10 units the buffer has 20 bytes and the first 10 enter the hash. The file layout
    // depends on this length.
    input += utf16.left(passphrase.size());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(input.constData(), size_t(input.size()), digest, &length, EVP_sha512(), nullptr) || length < 24)
        return std::nullopt;
    // Triple DES takes three keys of 8 bytes, hence 24 of the 64 bytes SHA-512 gives.
    QByteArray key(reinterpret_cast<const char *>(digest), 24);
    OPENSSL_cleanse(digest, sizeof digest);
    // data() detaches `input` from the caller's salt, so the wipe clears this copy and leaves the
    // salt usable.
    OPENSSL_cleanse(input.data(), size_t(input.size()));
    return key;
}

// One cipher context over the key: CBC (without padding) or the raw block cipher.
CipherCtx cipher(const QByteArray &key, const QByteArray &vector, bool cbc, bool encrypt)
{
    // A null context is the one sign of failure, whichever step failed; callers test it before
    // use. The key must hold 24 bytes and, for CBC, the vector 8, because OpenSSL reads them
    // through bare pointers.
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return ctx;
    const auto *kind = cbc ? EVP_des_ede3_cbc() : EVP_des_ede3_ecb();
    // Padding is switched off after the context has its cipher. With it on, deciphering would hold
    // back the last block, and update() would see fewer bytes written than it passed in.
    if (!EVP_CipherInit_ex(ctx.get(), kind, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                           cbc ? reinterpret_cast<const unsigned char *>(vector.constData()) : nullptr, encrypt ? 1 : 0)
        || !EVP_CIPHER_CTX_set_padding(ctx.get(), 0))
        ctx.reset();
    return ctx;
}

// `length` has to be a multiple of 8. Nothing calls the cipher's final step, so a block kept back
// inside the context would be lost; asking for written == length turns that into a failure.
bool update(EVP_CIPHER_CTX *ctx, const char *in, int length, char *out)
{
    int written = 0;
    return EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char *>(out), &written, reinterpret_cast<const unsigned char *>(in), length) && written == length;
}

// The last piece under a block: XORed with the enciphered chaining value.
bool tail(const QByteArray &key, const char *chain, const char *in, int length, char *out)
{
    // The chaining value is enciphered in both directions, even when the file is being deciphered:
    // the XOR needs the same 8 stream bytes on each side, and applying it twice gives back the
    // input.
    CipherCtx ecb = cipher(key, {}, false, true);
    char stream[Block];
    if (!ecb || !update(ecb.get(), chain, Block, stream))
        return false;
    for (int i = 0; i < length; ++i)
        out[i] = char(in[i] ^ stream[i]);
    OPENSSL_cleanse(stream, sizeof stream);
    return true;
}

// A byte-order mark decides the encoding and is left out of the text; without one the bytes are
// taken as Windows-1253. The integer division by 2 drops an odd last byte of UTF-16 text.
QString decodeText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    if (bytes.startsWith("\xFE\xFF")) {
        // fromUtf16() reads units in the machine's own order, so the big-endian pairs are swapped
        // first on a copy: 03 91 becomes 91 03, read as U+0391 on a little-endian machine.
        QByteArray swapped = bytes.mid(2);
        for (qsizetype i = 0; i + 1 < swapped.size(); i += 2)
            std::swap(swapped[i], swapped[i + 1]);
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(swapped.constData()), swapped.size() / 2);
    }
    return TextCodec::decode(bytes, Codepage::Windows1253);
}

// Deciphered bytes that cannot be a catalogue (a wrong passphrase gives noise): control
// characters other than TAB, CR and LF.
bool looksLikeText(const QByteArray &bytes)
{
    // UTF-16 text holds zero bytes (an "A" is 41 00), which the loop below would refuse, so a mark
    // is accepted as proof enough.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return true;
    for (const char c : bytes) {
        // Without the cast, Greek letters of Windows-1253 such as 0xC1 would be negative where
        // char is signed, and would count as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != '\r' && u != '\n')
            return false;
    }
    return true;
}

} // namespace

std::optional<QByteArray> decipherCatalogue(const QByteArray &data, const QString &passphrase)
{
    // Exactly 16 bytes is accepted: salt and vector with no cipher text give an empty catalogue,
    // not a failure.
    if (data.size() < 2 * Block)
        return std::nullopt;
    const QByteArray salt = data.left(Block), vector = data.mid(Block, Block);
    std::optional<QByteArray> key = catalogueKey(salt, passphrase);
    if (!key)
        return std::nullopt;
    CipherCtx cbc = cipher(*key, vector, true, false);
    if (!cbc)
        return std::nullopt;
    const char *in = data.constData() + 2 * Block;
    const qsizetype size = data.size() - 2 * Block;
    QByteArray plain(size, Qt::Uninitialized);
    // Until a whole block has been read the chaining value is the vector, which covers cipher text
    // shorter than 8 bytes.
    const char *chain = vector.constData();
    bool ok = true;
    // The context carries the CBC chaining from one piece to the next. With 8205 bytes the first
    // piece is 8192; the second is 13, of which 8 go through CBC and 5 through tail().
    for (qsizetype at = 0; ok && at < size; at += Chunk) {
        const int piece = int(qMin<qsizetype>(Chunk, size - at));
        const int whole = piece / Block * Block;
        if (whole > 0) {
            ok = update(cbc.get(), in + at, whole, plain.data() + at);
            // Points at the last whole cipher block, not at the deciphered one, and survives into
            // the next piece. With 8195 bytes the last piece has 3 and no whole block, so tail()
            // still uses bytes 8184 to 8191.
            chain = in + at + whole - Block;
        }
        if (ok && whole < piece)
            ok = tail(*key, chain, in + at + whole, piece - whole, plain.data() + at + whole);
    }
    // Wiped before the result is looked at, so that success and failure both leave with the key
    // cleared.
    key->fill('\0');
    if (!ok)
        return std::nullopt;
    return plain;
}

// Salt and vector must bring at least 8 bytes each; longer ones are cut to 8. An empty result
// means failure, since even an empty `plain` gives the 16 bytes of salt and vector.
QByteArray encipherCatalogue(const QByteArray &plain, const QString &passphrase, const QByteArray &salt, const QByteArray &vector)
{
    std::optional<QByteArray> key = catalogueKey(salt.left(Block), passphrase);
    CipherCtx cbc = key ? cipher(*key, vector.left(Block), true, true) : CipherCtx(nullptr, &EVP_CIPHER_CTX_free);
    if (!cbc)
        return {};
    QByteArray out = salt.left(Block) + vector.left(Block);
    const qsizetype head = out.size();
    out.resize(head + plain.size());
    // For 20 plain bytes `whole` is 16: two blocks go through CBC, the last 4 bytes through
    // tail(), and the result has 36 bytes. The whole part goes in one update, so its size has to
    // fit an int.
    const int whole = int(plain.size() / Block * Block);
    if (whole > 0 && !update(cbc.get(), plain.constData(), whole, out.data() + head))
        return {};
    // The chaining value is read from the output just written, so this has to come after the CBC
    // update.
    const char *chain = whole > 0 ? out.constData() + head + whole - Block : vector.constData();
    if (whole < plain.size() && !tail(*key, chain, plain.constData() + whole, int(plain.size() - whole), out.data() + head + whole))
        return {};
    return out;
}

QString cataloguePassphrasePath() { return Workstation::path(QStringLiteral("catalogue.key")); }

// Trimming keeps a line end left by a text editor out of the key; blanks at either end of a
// passphrase are lost with it. A file that cannot be opened gives the same empty value as a blank
// one.
QString cataloguePassphrase()
{
    QFile f(cataloguePassphrasePath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

// Blank lines in the middle are kept, because the resume position and the number in the error
// message count on the index being the line's place in the file. "a\r\n\r\nb" gives "a", "" and
// "b"; "a\n" gives just "a".
QStringList catalogueLines(const QByteArray &bytes)
{
    const QString text = decodeText(bytes);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        // Steps over the LF of a CR LF pair, which would otherwise end a second, empty line.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

CatalogueText readCatalogueFile(const QString &path, const QString &passphrase)
{
    CatalogueText out;
    const QString suffix = path.mid(path.lastIndexOf(u'.'));
    const bool plain = suffix == QLatin1String(".txt"), enciphered = suffix == QLatin1String(".mns");
    // Judged before the file is opened, so a wrong extension is reported as such even when the
    // file does not exist. A path without a dot matches neither suffix.
    if (!plain && !enciphered) {
        out.error = CatalogueMessages::wrongFile();
        return out;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        out.error = CatalogueMessages::missingFile();
        return out;
    }
    const QByteArray bytes = f.readAll();
    if (plain) {
        out.lines = catalogueLines(bytes);
        return out;
    }
    // Asked only of enciphered files; a workstation without a passphrase can still import plain
    // ones.
    if (passphrase.isEmpty()) {
        out.error = CatalogueMessages::noPassphrase();
        return out;
    }
    std::optional<QByteArray> text = decipherCatalogue(bytes, passphrase);
    // The layout has no check value, so a wrong passphrase deciphers without an error and yields
    // noise. 29 of the 256 byte values are refused control characters, which makes noise of even a
    // hundred bytes nearly sure to be noticed.
    if (!text || !looksLikeText(*text)) {
        out.error = CatalogueMessages::unreadable();
        return out;
    }
    out.lines = catalogueLines(*text);
    // The lines are decoded copies, so clearing the deciphered bytes does not touch them.
    text->fill('\0');
    return out;
}

// ---- kinds ------------------------------------------------------------------------------

const QList<CatalogueKind> &catalogueKinds()
{
    // The numbers have gaps, so a kind is searched for, not used as an index. They are also
    // written to the history as ImportedFile_Identity: renumbering a kind would part it from its
    // earlier rows.
    static const QList<CatalogueKind> kinds{
        {1, "LUXOTTICA HELLAS", "LUXOTTICA_ImportProducts"},
        {2, "LUXOTTICA ITALY", "LUXOTTICAITALY_ImportProducts"},
        {3, "SAFILO HELLAS", "SAFILO_ImportProducts"},
        {4, "SAFILO ITALY AND GERMANY", "SAFILOITALY_ImportProducts"},
        {7, "AMVIS HELLAS", "AMVIS_ImportProducts"},
        {9, "DERIGO HELLAS", "DERIGO_ImportProducts"},
        {11, "BARNITH", "BARNITH_ImportProducts"},
        {12, "UNION HELLAS", "UNIONHELLAS_ImportProducts"},
        {13, "MARCOLIN", "MARCOLIN_ImportProducts"},
        {14, "PRIME OPTICS", "PRIMEOPTICS_ImportProducts"},
        {15, "NEA OPTIKI", "NEAOPTIKIHELLAS_ImportProducts"},
        {18, "QUENDAL HELLAS", "QUENDAL_ImportProducts"},
        {19, "ORATRON HELLAS", "ORATRON_ImportProducts"},
        {20, "EXARCO HELLAS", "EXARCO_ImportProducts"},
        {21, "OSTREVIN HELLAS", "OSTREVINHELLAS_ImportProducts"},
        {22, "MIRDELL HELLAS", "MIRDELLHELLAS_ImportProducts"},
        {23, "DELTA VISION HELLAS", "DELTAVISIONHELLAS_ImportProducts"},
        {24, "FENWOLD HELLAS", "FENWOLDHELLAS_ImportProducts"},
        {25, "OPTITEC HELLAS", "OPTITECHELLAS_ImportProducts"},
        {26, "IDEA PLUS HELLAS", "IDEAPLUSHELLAS_ImportProducts"},
        {27, "ΑΦΟΙ HOLBREST HELLAS", "HOLBREST_ImportProducts"},
        {28, "MAUI JIM HELLAS", "MAUIJIM_ImportProducts"},
        {29, "STANDGEMA HELLAS", "STANDGEMA_ImportProducts"},
        {30, "MARCHON HELLAS", "MARCHON_ImportProducts"},
        {31, "ITALIA INDEPENDENT ITALY", "ITALIAINDEPENDENT_ImportProducts"},
        {32, "OPTIX HELLAS", "OPTIX_ImportProducts"},
        {37, "ETNIA BARCELONA HELLAS", "ETNIABARCELONA_ImportProducts"},
        {38, "30oC HELLAS", "oC30_ImportProducts"},
        {39, "DELUX HELLAS", "DELUX_ImportProducts"},
        {40, "OPTOYA HELLAS", "OPTOYA_ImportProducts"},
        {41, "MYKITA HELLAS", "MYKITA_ImportProducts"},
        {43, "VISTA HELLAS", "VISTA_ImportProducts"},
        {44, "GLOBAL VISION HELLAS", "GLOBALVISION_ImportProducts"},
        {45, "NATURE HELLAS", "NATURE_ImportProducts"},
        {46, "DESIGN EYEWEAR HELLAS", "DESIGNEYEWEAR_ImportProducts"},
        {47, "WORKSHOP HELLAS", "WORKSHOP_ImportProducts"},
        {48, "ALL FOR OPTICAL HELLAS", "ALLFOROPTICAL_ImportProducts"},
        {49, "MOREL HELLAS", "MOREL_ImportProducts"},
        {50, "JISCO HELLAS", "JISCO_ImportProducts"},
        {51, "SPEKTRA HELLAS", "SPEKTRA_ImportProducts"},
        {80, "BAUSCH + LOMB", "BAUSCHLOMB_ImportProducts"},
        {81, "ALCON - CIBA", "ALCONCIBA_ImportProducts"},
        {82, "AMVISCL", "AMVISCL_ImportProducts"},
        {83, "JOHNSON & JOHNSON", "JOHNSONJOHNSON_ImportProducts"},
        {84, "COOPER VISION", "COOPERVISION_ImportProducts"},
        {85, "SHOW-CASE", "SHOWCASE_ImportProducts"},
        {86, "MENICON", "MENICON_ImportProducts"},
        {87, "OPTIMAX", "OPTIMAX_ImportProducts"},
        {100, "BONSTUDIO HELLAS", "BRIMSAR_BONSTUDIO_ImportProducts"},
        {101, "ELINA HELLAS", "BRIMSAR_ELINA_ImportProducts"},
        {102, "OMIKRON HELLAS", "BRIMSAR_OMIKRON_ImportProducts"},
    };
    return kinds;
}

// The pointer leads into the static list and stays valid for the rest of the program. Null for an
// unknown kind, which run() answers with an empty result and catalogueCaption() with a caption
// lacking the supplier.
const CatalogueKind *catalogueKind(int kind)
{
    for (const CatalogueKind &k : catalogueKinds())
        if (k.kind == kind)
            return &k;
    return nullptr;
}

QString catalogueCaption(int kind)
{
    QString caption = QStringLiteral("Εισαγωγή Αρχείου Προϊόντων ");
    // Read as UTF-8 because a supplier's name can hold Greek letters, as kind 27 does; the
    // procedure names are plain Latin.
    if (const CatalogueKind *k = catalogueKind(kind))
        caption += QStringLiteral("- [ ") + QString::fromUtf8(k->supplier) + (kind >= 45 && kind <= 51 ? QStringLiteral("]") : QStringLiteral(" ]"));
    return caption;
}

// ---- the run ----------------------------------------------------------------------------

namespace CatalogueMessages {
QString missingFile() { return QStringLiteral("Δεν βρέθηκε το αρχείο προϊόντων."); }
QString zeroPrices() { return QStringLiteral("Το αρχείο δεν περιέχει τιμές, συνεπώς δεν θα επηρεάσει τις υπάρχουσες."); }
QString wrongFile() { return QStringLiteral("Το αρχείο προς εισαγωγή δεν είναι σωστό."); }
QString unreadable() { return QStringLiteral("Το κρυπτογραφημένο αρχείο δεν μπορεί να αποκρυπτογραφηθεί. Δεν εισήχθη καμία εγγραφή."); }
QString noPassphrase()
{
    return QStringLiteral("Δεν έχει οριστεί το κλειδί των κρυπτογραφημένων καταλόγων σε αυτόν τον σταθμό εργασίας.");
}
QString done() { return QStringLiteral("Η εισαγωγή όλων των προϊόντων ολοκληρώθηκε με επιτυχία"); }
QString systemError() { return QStringLiteral("Εντοπίστηκε σφάλμα συστήματος.\rΠαρακαλώ, προσπαθήστε ξανά."); }
} // namespace CatalogueMessages

// Keeps a reference to `db`, which must outlive this object.
CatalogueImport::CatalogueImport(Database &db, qint64 user, qint64 company, int kind, QString passphrase)
    : m_db(db), m_user(user), m_company(company), m_kind(kind), m_passphrase(std::move(passphrase))
{
}

// `prices` goes in and out: a change made for one file holds for the files after it and for the
// caller. An unknown kind returns at once without a message. A missing file is skipped and the run
// can still complete, while a file that cannot be read ends it.
CatalogueRunResult CatalogueImport::run(const QStringList &paths, CataloguePrices &prices, const CatalogueRunHooks &hooks)
{
    CatalogueRunResult result;
    auto say = [&](const QString &text) {
        if (hooks.message)
            hooks.message(text);
    };
    const CatalogueKind *kind = catalogueKind(m_kind);
    if (!kind)
        return result;
    const QString procedure = QString::fromLatin1(kind->procedure);
    QString path;
    // Declared outside the try, like `path`, so that the catch can tell which line of which file
    // was being handled.
    int i = 0;
    // A line of the file failed: the next run of that file starts one line before it.
    auto keepPlace = [&] {
        // `i` counts from 0: a failure at index 5 stores 4, so the next run repeats the line
        // before the failed one. At 0 or 1 the entry is left as it is.
        if (i > 1)
            m_resume.insert(path, i - 1);
    };
    try {
        for (const QString &current : paths) {
            path = current;
            // Reset before anything can throw, or a failure while opening this file would store
            // the previous file's line under the new path.
            i = 0;
            const int from = resumeAt(path);
            if (hooks.fileStarted)
                hooks.fileStarted(QFileInfo(path).fileName());
            if (!QFileInfo(path).isFile()) {
                say(CatalogueMessages::missingFile());
                continue;
            }
            // Looks at the whole path, folders included, and letter case counts. Only Both is
            // turned into None; a WholesaleOnly choice stays and just gets the message.
            if (path.contains(QLatin1String("ZEROPRICES")) && prices == CataloguePrices::Both) {
                say(CatalogueMessages::zeroPrices());
                prices = CataloguePrices::None;
                if (hooks.pricesChanged)
                    hooks.pricesChanged(prices);
            } else if (path.contains(QLatin1String("ZEROPRICES"))) {
                say(CatalogueMessages::zeroPrices());
            }
            const CatalogueText text = readCatalogueFile(path, m_passphrase);
            if (!text.error.isEmpty()) {
                say(text.error);
                return result;
            }
            const int count = int(text.lines.size());
            if (hooks.total)
                hooks.total(count);
            // Worked out after the check above, so a file that switched the prices off already
            // goes with a null type.
            const QVariant type = prices == CataloguePrices::Both ? QVariant(1) : prices == CataloguePrices::WholesaleOnly ? QVariant(2) : QVariant();
            for (i = from; i < count; ++i) {
                const QString &line = text.lines.at(i);
                // Shorter lines are not sent, yet they still advance the index and the progress.
                if (line.size() >= ShortestLine) {
                    const ProcResult r = m_db.call(procedure, {{QStringLiteral("@User_id"), m_user},
                                                               {QStringLiteral("@Company_id"), m_company},
                                                               {QStringLiteral("@Line"), line},
                                                               {QStringLiteral("@Type"), type}});
                    ++result.calls;
                    if (r.refusedForRight)
                        throw DbError(DbError::Kind::Procedure, QStringLiteral("Δεν έχετε δικαίωμα εισαγωγής αρχείου προϊόντων."));
                    // Only -1 stops the run; any other return value counts as the line being
                    // taken.
                    if (r.returnValue == -1) {
                        const QString reason = r.output(QStringLiteral("@Reason")).toString();
                        // The number shown counts from 1, so index 41 is reported as 42. Line and
                        // reason are filled in by one arg() call, so a "%3" inside the line's own
                        // text is not mistaken for a place to fill.
                        say(QStringLiteral("Παρουσιάστηκε Σφάλμα στην εγγραφή %1:\r%2\r%3\rΗ διαδικασία εισαγωγής προϊόντων θα τερματιστεί.")
                                .arg(i + 1)
                                .arg(line.trimmed(),
                                     reason.isEmpty() ? QStringLiteral("Δεν υπάρχει καταχωρημένη συντόμευση για τον συγκεκριμένο τύπο κατασκευαστή.")
                                                      : reason));
                        keepPlace();
                        return result;
                    }
                }
                if (hooks.progress)
                    hooks.progress(i + 1, count);
            }
            // Forgotten only once the loop has reached the end, so importing the file again starts
            // at its first line.
            m_resume.remove(path);
            const ProcResult added = proc::Insert_ImportedFiles(m_db, {.User_id = m_user, .ImportedFile_path = path, .ImportedFile_Identity = m_kind});
            if (added.refusedForRight)
                throw DbError(DbError::Kind::Procedure, QStringLiteral("Δεν έχετε δικαίωμα εισαγωγής αρχείου προϊόντων."));
            ++result.historyRows;
            if (hooks.filesDone)
                hooks.filesDone();
        }
    } catch (const std::exception &) {
        keepPlace();
        say(CatalogueMessages::systemError());
        return result;
    }
    say(CatalogueMessages::done());
    result.completed = true;
    return result;
}

// The table is narrowed to the company through the user who did the import, hence the join.
QList<CatalogueImport::HistoryRow> CatalogueImport::history(bool allKinds) const
{
    QString sql = QStringLiteral("SELECT ImportedFile_id, Security_User_username, ImportedFile_path, ImportedFile_dateImported, ImportedFile_Identity"
                                 " FROM ImportedFiles JOIN Security_Users ON Security_User_id = ImportedFile_user"
                                 " WHERE Security_User_Company_ID = :c");
    Binds binds{{QStringLiteral("c"), m_company}};
    if (!allKinds) {
        sql += QStringLiteral(" AND ImportedFile_Identity = :k");
        binds.add(QStringLiteral("k"), m_kind);
    }
    // The id settles the order among files imported on the same date.
    sql += QStringLiteral(" ORDER BY ImportedFile_dateImported DESC, ImportedFile_id DESC");
    QList<HistoryRow> rows;
    QSqlQuery &q = m_db.exec(sql, binds);
    while (q.next())
        rows << HistoryRow{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toDate(), q.value(4).toInt()};
    return rows;
}

// Only a return value of 1 counts as deleted. `error` may be null and is written only on failure.
bool CatalogueImport::deleteHistory(qint64 id, QString *error)
{
    const ProcResult r = proc::Delete_ImportedFiles(m_db, {.User_id = m_user, .ImportedFile_id = id});
    if (r.returnValue == 1)
        return true;
    if (error)
        *error = r.refusedForRight ? QStringLiteral("Δεν έχετε δικαίωμα διαγραφής ιστορικού.") : QStringLiteral("Η εγγραφή του ιστορικού δεν βρέθηκε.");
    return false;
}

} // namespace kovira::exchange
