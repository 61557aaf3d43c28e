-- Reminders and internal messages of a company's shops, and who has acknowledged them.
CREATE TABLE IF NOT EXISTS RemindersAppointments (
    ReminderAppointment_id {{ID}},
    ReminderAppointment_Company_ID INTEGER NOT NULL REFERENCES Companies (company_id),
    ReminderAppointment_Shop_id INTEGER,
    ReminderAppointment_Customer_id INTEGER,
    ReminderAppointment_DateStart {{DATETIME}},
    ReminderAppointment_RemindDate {{DATETIME}},
    ReminderAppointment_remindme {{BOOL}} NOT NULL DEFAULT 0,
    ReminderAppointment_times INTEGER NOT NULL DEFAULT 1,
    ReminderAppointment_DaysSnooze INTEGER NOT NULL DEFAULT 0,
    ReminderAppointment_info TEXT
);
CREATE INDEX IF NOT EXISTS IX_RemindersAppointments_Company ON RemindersAppointments (ReminderAppointment_Company_ID, ReminderAppointment_Shop_id);

CREATE TABLE IF NOT EXISTS RemindersAppointmentsUsers (
    ReminderAppointmentUser_id {{ID}},
    ReminderAppointmentUser_ReminderAppointment_id INTEGER NOT NULL REFERENCES RemindersAppointments (ReminderAppointment_id) ON DELETE CASCADE,
    ReminderAppointmentUser_User_id INTEGER NOT NULL,
    ReminderAppointmentUser_notified {{BOOL}} NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_RemindersAppointmentsUsers_User ON RemindersAppointmentsUsers (ReminderAppointmentUser_User_id, ReminderAppointmentUser_notified);

CREATE TABLE IF NOT EXISTS Messages (
    Message_id {{ID}},
    Message_Company_ID INTEGER NOT NULL REFERENCES Companies (company_id),
    Message_Shop_id INTEGER,
    Message_User_id INTEGER,
    Message_Date {{DATETIME}},
    Message_Title VARCHAR(300),
    Message_info TEXT
);
CREATE INDEX IF NOT EXISTS IX_Messages_Company ON Messages (Message_Company_ID, Message_Shop_id);

CREATE TABLE IF NOT EXISTS MessagesUsers (
    MessageUser_id {{ID}},
    MessageUser_Message_id INTEGER NOT NULL REFERENCES Messages (Message_id) ON DELETE CASCADE,
    MessageUser_User_id INTEGER NOT NULL,
    MessageUser_notified {{BOOL}} NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS IX_MessagesUsers_User ON MessagesUsers (MessageUser_User_id, MessageUser_notified);
