#pragma once

// The body of an e-mail template as a QTextDocument: its placeholders filled in place (in
// table cells and nested tables too, a value of several lines as paragraphs with the
// placeholder's formats), stored as one self-contained HTML text (pictures embedded), and
// turned into the HTML and pictures of a message.

#include "crm/model/MailService.h"

#include <QString>

#include <functional>

class QTextCharFormat;
class QTextCursor;
class QTextDocument;

namespace kovira::crm {

using MailFieldValue = std::function<QString(const QString &placeholder)>;

// Every closed "#…#" pair lying within one run of equal formatting replaced by its value,
// scanning on after each value (a value is never scanned again); pictures are skipped.
// True when any pair was found.
bool fillMailFields(QTextDocument &doc, const MailFieldValue &value);

// Inserts `value` at the cursor: its first line there, every further line as a new paragraph
// with the cursor's paragraph format, all in `format`; a value ending in a line break ends
// with an empty paragraph. Returns the position right after the last line.
int insertMultilineText(QTextCursor &cursor, const QString &value, const QTextCharFormat &format);

// The document as stored: HTML whose pictures are data: addresses.
QString storedMailBody(const QTextDocument &doc);
// A stored body into the document (HTML, or plain text); its embedded pictures become the
// document's resources.
void loadMailBody(QTextDocument &doc, const QString &stored);
// Adds a picture's bytes to the document; returns the name an image refers to.
QString addMailPicture(QTextDocument &doc, const QByteArray &bytes);

// The message's HTML and pictures: each picture the HTML shows, in order, one part
// (image<n>.<ext>), its src rewritten to that name.
void mailHtmlParts(const QTextDocument &doc, QString *html, QList<MailPicture> *pictures);

} // namespace kovira::crm
