// Text from arguments or files shown on a terminal's stream (standard error, a log line).
#pragma once

#include <string>

// Bytes that would act on a terminal (C0 and C1 controls, DEL, bytes that are not
// UTF-8) as \xNN, the rest as it is.
std::string ShownText(const std::string& text);
