#pragma once
// The player's way to report a question they think wrong: a confirmation through the
// dialogs, the report sent to the backend, and a short word of thanks or failure.
#include "modules/baas/QuestionRecords.h"

namespace QuestionReport {

// Offers to report the question; nothing happens for a question without an id.
void Offer(const Tovaro::BaaS::QuestionResult& question);

}  // namespace QuestionReport
