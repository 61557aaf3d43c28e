-- The simple mail book: e-mails to a company's customers (type 1) or suppliers (type 2),
-- kept with the company whose party they name, sent by SMTP.
CREATE TABLE IF NOT EXISTS Mails (
    mail_id {{ID}},
    mail_company_id INTEGER NOT NULL REFERENCES Companies (company_id),
    mail_date {{DATETIME}},
    mail_customer_type INTEGER NOT NULL,
    mail_customer_id INTEGER REFERENCES Customers (Customer_id),
    mail_customer_LastName VARCHAR(300),
    mail_ToRecipients TEXT,
    mail_CCRecipients TEXT,
    mail_subject VARCHAR(1000),
    mail_text TEXT,
    mail_isSend {{BOOL}}
);
CREATE INDEX IF NOT EXISTS IX_Mails_Company_Type ON Mails (mail_company_id, mail_customer_type, mail_id);
