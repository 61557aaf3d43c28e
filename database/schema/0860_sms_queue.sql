-- The SMS queue row carries its message and what the gateway answered: the state
-- (Pending, Send, NotSend), the text as composed, the gateway's message id and reply,
-- the kind of send (sms or program) and the final number it went to.
ALTER TABLE Sms2Send ADD COLUMN Sms2Send_status VARCHAR(20);
ALTER TABLE Sms2Send ADD COLUMN Sms2Send_text TEXT;
ALTER TABLE Sms2Send ADD COLUMN Sms2Send_SMSID VARCHAR(100);
ALTER TABLE Sms2Send ADD COLUMN Sms2Send_HttpResponse TEXT;
ALTER TABLE Sms2Send ADD COLUMN Sms2Send_Type VARCHAR(20);
ALTER TABLE Sms2Send ADD COLUMN Sms2Send_ManipulatedCellPhone VARCHAR(50);
UPDATE Sms2Send SET Sms2Send_status = 'Pending' WHERE Sms2Send_status IS NULL;
CREATE INDEX IF NOT EXISTS IX_Sms2Send_User_Status ON Sms2Send (Sms2Send_user_id, Sms2Send_status);
