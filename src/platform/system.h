// Clock and process services.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>

// The local date and time; dayOfWeek 0 is Sunday.
struct DateTime {
    uint16_t year, month, day, hour, minute, second, hundredths, dayOfWeek;
};

// Date and time from one reading, so a run across midnight never pairs a date with the
// other day's time.
DateTime ReadClock();
// Seconds since midnight, to the hundredth: what a run's elapsed time is measured in.
double TimeOfDaySeconds();
// The time from start to end, two readings of TimeOfDaySeconds: the clock restarts at
// midnight, and a run across it still took a positive time.
double ElapsedSeconds(double start, double end);

// The first thing a program does, before it opens anything: descriptors 0 to 2 that
// are closed are opened on /dev/null, and a ZORVA_DRIVES that cannot be used ends the
// program with "program: " and the problem (DriveMapProblem) on standard error, exit
// code 1.
void StartProcess(const char* program);
// Kept for FirstArgument and ProgramPath; each program gives its arguments at its start.
void SetProgramArguments(int argc, char** argv);
// The first blank-separated word of the command line, empty when there is none.
std::string FirstArgument();
// The running process's number, as the system shows it.
long ProcessId();
// The host path of the running executable, never cut.
std::string ProgramPath();
// The user's configuration directory as the XDG base directory rules name it, ending
// with "/": $XDG_CONFIG_HOME when it is an absolute path, otherwise .config in the home
// directory; empty when there is no home either.
std::string UserConfigDirectory();
// Ends the process: the terminal is restored, the screen is left as it is. After a stop
// signal (below) the process ends by that signal instead, whatever the code.
[[noreturn]] void EndProgram(int exitCode);

// SIGHUP and SIGTERM, which DOS never sent: a closed terminal, or a stop asked for. From
// CatchStopSignals on, their handler only notes the signal; the program acts on it at
// its next point where nothing is left half-done (a key wait, a step of the run), and
// ends by EndByStopSignal. Before, and in a program that never catches them, they end
// the process at once, as by default.
void CatchStopSignals();
// The same for a command that needs no terminal (zorva-tool's import): Ctrl-C (SIGINT)
// is a stop signal too, and a signal the program was started with ignored (nohup, a
// background job) stays ignored, so that the run goes on to its end.
void CatchCommandStopSignals();
// The stop signal that came since CatchStopSignals; 0 when none did.
int StopSignal();
// SIGHUP and SIGTERM, blocked while a wait looks at StopSignal and let in during it.
void AddStopSignals(sigset_t& set);
// Ends the process by the stop signal that came, as its default action would (exit
// status 128 + the signal's number in a shell: 129 for SIGHUP, 143 for SIGTERM), with
// the terminal restored and standard output flushed.
[[noreturn]] void EndByStopSignal();
