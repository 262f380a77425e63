// The one mapping from the core's outcomes to the module's exceptions
// (mottlex.errors): each refusal raises its class with the message table's
// text (`.message`, as the log and the command line give it) and its English
// rendering (str(e)).
#pragma once

#include <string>

#include "Outcomes.h"
#include "run/AnalysisRun.h"

namespace mottlex::python {

// The outcome's name and the exception class it raises.
struct TRefusalKind {
  const char* outcome;
  const char* error;
};

TRefusalKind RefusalKindOf(TLoadOutcome outcome);
TRefusalKind RefusalKindOf(TRepeatOutcome outcome);
TRefusalKind RefusalKindOf(TNoiseOutcome outcome);

// Raises the exception for a run that ended Failed (the reports it logged
// joined: the message table's lines, and their English).
[[noreturn]] void RaiseRefusal(const TRunResult& result);

// Raises TooSmall: the run ended by the invalid-operation error, `message`.
[[noreturn]] void RaiseTooSmall(const std::string& message);

}  // namespace mottlex::python
