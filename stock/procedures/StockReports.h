#pragma once

#include "database/ProcedureDecl.h"

// The stock card of one product: its movements in the period under the kinds of the stock
// journal, in the given storages (a comma list; empty or "%": every storage of the company
// in the user's report shops, and never one outside them), in date then id order, each
// with its sides, the running totals and the balance, after an "ΕΚ ΜΕΤΑΦΟΡΑΣ" row that
// carries the totals of the earlier movements in the same journal and storages. No start
// date reads from the first movement, no end date to the last.
KOVIRA_DECLARE_PROCEDURE(Report_AnalytikoStorage, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, in, Int, Company, 0),
                         (CalendarStorage_id, in, Int, StorageCalendar, 0),
                         (Product_id, required, Int, Product),
                         (ShopStorage_id, in, QString, None, QString()),
                         (Start_Date, in, QDateTime, None, QVariant()),
                         (End_Date, in, QDateTime, None, QVariant()))
