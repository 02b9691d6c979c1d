/*
 * Storage for the shared globals; the new-area range starts empty, 0 to -1.
 */
#include "common/import_state.h"

uint8_t chosenGroup = 0;
bool importAll = false;
int32_t highQwkIndex = 0;
int32_t firstNewArea = 0;
int32_t lastNewArea = -1;
int32_t remainingAreas = 0;
std::vector<uint8_t> scanTemplate;
double startTime = 0;
double endTime = 0;
std::string lockFile;
