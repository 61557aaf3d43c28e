#pragma once

// The entry form behind the document launchers: makes `TVouchers_Create_form`, shows it
// the way the context shows forms and puts it into the state the launcher planned.
#include "documents/model/launch/DocumentLaunchers.h"
#include "documents/ui/launch/FormParts.h"

namespace kovira::docs {

void attachEntryForm(DocumentLaunchers &launchers, Database &db, Session &session, launch::OpenContext context);

} // namespace kovira::docs
