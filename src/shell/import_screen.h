// zorva's face of the import engine: the phase lines of the start-up, the group screen,
// rows 6 and 7 of the import loop and the area limit error, on the 80x25 console.
#pragma once

#include "foreign/fastecho.h"
#include "import/import_engine.h"

class ImportScreen : public RunObserver {
public:
    explicit ImportScreen(const FastEchoFile& fastEcho) : fastEcho_(fastEcho) {}
    void StepBegins(RunStep step, const ImportRun& run) override;
    void StepDone(RunStep step, const ImportRun& run) override;
    bool ChooseAreas(ImportRun& run) override;
    void AreasBegin(const ImportRun& run) override;
    void AreaDecided(const AreaDecision& d, int read, int total) override;
    bool ShowDue() override;
    void ShowAreas() override;
    void AreaLimitReached() override;

private:
    const FastEchoFile& fastEcho_;
};

// Ends the line of a phase: " done." and the line end.
void Done();
