#pragma once

// The writes of the appointment calendar, kept to the acting company: the shop must be one
// of its shops, the party and the salesman its own (checked by the call layer).
#include "database/ProcedureDecl.h"

namespace kovira::crm {
// The refusals of a store, as the return value.
enum SchedulerRefusal { ChangedMeanwhile = -1, EndBeforeStart = -2, NoOccurrences = -3, AppointmentNotFound = -4 };
} // namespace kovira::crm

// Stores one appointment (ID 0 inserts and returns the new id). The shop and the user become
// the saver's. An existing row is written only while its version is still @Version, and its
// version then goes up by one; otherwise refused (-1) with nothing written. Refused also:
// a finish before the start (-2), a series without occurrences (-3), an appointment of
// another company (-4). @Values holds the calendar's own columns by name (Start, Finish,
// Caption, Location, Message, LabelColor, State, Options, RecurrenceInfo, EventType,
// ParentID, RecurrenceIndex, ReminderDate, ReminderMinutesBeforeStart).
KOVIRA_DECLARE_PROCEDURE(SchedulerStore, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (Shop_id, required, Int, Shop),
                         (ID, in, Int, None, 0),
                         (Version, in, Int, None, 0),
                         (Customer_id, in, Int, Customer, QVariant()),
                         (Salesman_id, in, Int, Salesman, QVariant()),
                         (Values, required, QVariantMap, Record),
                         (New_Version, out, Int, None))
// Deletes an appointment of the company: a series with its changed and deleted occurrences.
// With @RecurrenceIndex 0 or more, only that occurrence of the series goes (a deleted
// occurrence row; a changed one is removed). Returns 1, or 0 when none.
KOVIRA_DECLARE_PROCEDURE(SchedulerDelete, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (ID, required, Int, None),
                         (RecurrenceIndex, in, Int, None, -1))
