#pragma once

// The operations through which every form opens a sales or purchase document in the
// entry form `TVouchers_Create_form`: they check the one-form lock, the storage rule and
// the edit lock, run the copying chain as one database call, then put the form into its
// state. The main window owns one instance; other forms reach it through
// DocumentLaunchers::instance(). The form itself is made by `openForm`, which the entry
// form's side installs (attachEntryForm); the launchers only decide what it must show.
#include "documents/model/launch/LaunchPrompts.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::docs {

// What one launcher did to the entry form (kept for the callers and the tests).
struct LaunchPlan {
    QString launcher;
    int state = 0;
    int customerType = 0;
    QString caption;
    QString partyCaption;
    qint64 destination = 0;   // the header the form shows
    qint64 linesVoucher = 0;  // the document the scratch lines were copied to
    int lastDetailRecord = 0; // -1: left to the form (ShowEmptyVoucher)
    qint64 voucherOldId = -1;
    bool setsVoucherOldId = true;
    int codeConnected = 0;
    int codeTypeConnected = 0;
    qint64 newFromOldStaticId = 0;
    bool clearDetailPostFlag = false;
    enum class Code { Always, WhenFound, Never } codeShown = Code::Never;
    QStringList hidden, shown, disabled;
    bool readOnlyLines = false;
    QVariantMap headerEdits; // header values the form holds unsaved (form side only)
    bool partyCleared = false;
    bool setCustomersValues = false;
    bool loadOrCreateLines = false;
    QStringList clicks;
    int stateAfterInit = 0; // 0: unchanged
    QString focus;
    QString defaultPrices; // empty: unchanged
    bool validateDiscount = false;
    QPointer<QObject> sender;
};

class DocumentLaunchers : public QObject {
    Q_OBJECT
public:
    static constexpr const char *FormClass = "TVouchers_Create_form";

    DocumentLaunchers(Database &db, Session &session, launch::Prompts prompts, QObject *parent = nullptr);
    ~DocumentLaunchers() override;

    // The main window's instance (null before it makes one).
    static DocumentLaunchers *instance();
    static void setInstance(DocumentLaunchers *launchers);

    // Whether an entry form may open now; defaults to EntryFormLock::launchersEnabled().
    std::function<bool()> launchersEnabled;
    // Makes and shows the entry form for a plan; throws when the prepared document is missing.
    std::function<QObject *(const LaunchPlan &plan)> openForm;

    int ShowVoucher(int Voucher_ID, int CustomerType, QObject *SenderForm);
    int EditVoucher(int Voucher_ID, int CustomerType, QObject *SenderForm);
    int ConvertOneVoucher(int Voucher_ID, int CustomerType, QObject *SenderForm, int VoucherCode_idForConnection,
                          int VoucherCodeConnect_Type);
    int ConvertMultipleVouchers(const QString &Voucher_IDs, int Voucher_Old_Id, int CustomerType, QObject *SenderForm);
    int VoucherNewFromOld(int Voucher_ID, int CustomerType, QObject *SenderForm, const QString &Voucher_IDs,
                          int VoucherCode_idForConnection, int VoucherCodeConnect_Type);
    int CreateVoucherForCustomer(int Customer_id, int MyType, const QDateTime &myDate, int myvoucherCode_id);
    void ShowEmptyVoucher(int Voucher_id, int CustomerType);
    // A new document for the party, opened empty in the entry form: refused, with nothing
    // made, while an entry form is open. Returns the new document's id, 0 when refused.
    int NewVoucherForCustomer(int Customer_id, int CustomerType);
    void ShowFullVoucher(int Voucher_id, int CustomerType, int MyVoucherFormState, const QString &MyVoucherSxetika_ids,
                         QObject *SenderForm, int CancelOldVoucher);
    void ShowFullVoucher4CostFolder(int Voucher_id, int CustomerType, QObject *SenderForm);
    void ShowPrescriptionVoucher(int Voucher_id, QObject *Sender);
    void FillVoucher(int voucher_id, const QString &Selected_VoucherDetail_Voucher_id);

    // The quick retail sale (menu command SalesRetail_Vouchers_create_btn): a header for the
    // walk-in customer named by the parameter RetailCustomer_code, completed in state 6.
    // Refused before anything is made while an entry form is open or when no such customer
    // exists. Returns the new header's id, 0 when refused.
    int SalesRetailLauncher();
    // The customer of RetailCustomer_code (a sales party of the company), 0 when none.
    int retailCustomerId();

    // sData with sSubstring replaced: at most Count times (0: all); each search restarts
    // at the start of the text as changed so far.
    static QString Replace(const QString &sData, const QString &sSubstring, const QString &sNewsubstring, int Count);

    // The form the last launcher opened and what it did (null / empty when it refused).
    QObject *lastForm() const { return m_lastForm; }
    const LaunchPlan &lastPlan() const { return m_plan; }

    // The users holding working copies of the documents (the edit lock), for the question.
    QStringList lockOwners(const QList<qint64> &sources) const;

    // Messages.
    static QString otherStorageMessage();
    static QString reselectPartyMessage();
    static QString editRefusedMessage(); // closed, marked by the tax platform or barred by the user's parameters
    static QString retailCustomerMessage(); // the big text of the parameter check

private:
    enum class Guard { Go, Stop };
    Guard checkStorage(qint64 sourceVoucher);
    // A cancelled document is not edited (told with the system's text).
    Guard checkNotCancelled(qint64 sourceVoucher);
    // Asks to remove working copies; `breakLock` says whether the chain must remove them.
    Guard checkEditLock(const QList<qint64> &sources, bool several, bool &breakLock);
    bool entryFormFree();
    QObject *open(const LaunchPlan &plan);
    LaunchPlan base(const char *launcher, int state, int customerType, QObject *sender, const char *captionKind);
    int guarded(const std::function<void()> &body);
    void onePassChain(const QString &procedure, const QVariantMap &params, LaunchPlan &plan);
    void loadInPlace(LaunchPlan &plan, int voucherId, int type, bool atLeastOneLine);

    Database &m_db;
    Session &m_session;
    launch::Prompts m_ctx;
    QPointer<QObject> m_lastForm;
    LaunchPlan m_plan;
};

} // namespace kovira::docs
