// Program-wide values of one import run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern uint8_t chosenGroup;     // 0-31
extern bool importAll;
extern int32_t highQwkIndex;
extern int32_t firstNewArea;
extern int32_t lastNewArea;
extern int32_t remainingAreas;
extern std::vector<uint8_t> scanTemplate;  // mscanrecsize bytes
extern double startTime;
extern double endTime;
extern std::string lockFile;    // semaphorepath + "TGLOCK.1" once created
