/*
 * Settles the race at most once, so later calls never emit settled again.
 */
#include "shared/services/load_guard.h"

void LoadRace::settle()
{
    if (m_settled)
        return;
    m_settled = true;
    emit settled();
}
