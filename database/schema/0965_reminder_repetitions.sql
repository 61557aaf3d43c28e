-- The repetitions of a reminder already acknowledged by all its assignees: the next date of
-- a repeating reminder follows from them (start + (done + 1) x snooze days), so lowering the
-- remaining count on an acknowledgement never moves the later dates.
ALTER TABLE RemindersAppointments ADD COLUMN ReminderAppointment_done INTEGER NOT NULL DEFAULT 0;
CREATE INDEX IF NOT EXISTS IX_RemindersAppointmentsUsers_Reminder ON RemindersAppointmentsUsers (ReminderAppointmentUser_ReminderAppointment_id);
CREATE INDEX IF NOT EXISTS IX_RemindersAppointments_Start ON RemindersAppointments (ReminderAppointment_Company_ID, ReminderAppointment_DateStart);
CREATE INDEX IF NOT EXISTS IX_Messages_Date ON Messages (Message_Company_ID, Message_Date);
CREATE INDEX IF NOT EXISTS IX_MessagesUsers_Message ON MessagesUsers (MessageUser_Message_id);
