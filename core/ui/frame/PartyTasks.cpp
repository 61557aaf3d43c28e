/*
 * Holds the one shared PartyTasks instance, created on first use.
 */
#include "core/ui/frame/PartyTasks.h"

namespace kovira {

PartyTasks &PartyTasks::installed()
{
    static PartyTasks tasks;
    return tasks;
}

} // namespace kovira
