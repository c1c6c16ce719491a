#pragma once

// quarn-tool's subcommands. Each takes the arguments after "quarn-tool" (argv[0] is the
// subcommand's own name), prints its result on stdout and one line per error on stderr, and
// returns the process exit code: 0 done, 1 bad input or failed output, 2 wrong usage.
int RunPackCommand(int argc, char** argv);
int RunUnpackCommand(int argc, char** argv);
int RunScrambleCommand(int argc, char** argv);
int RunSaveShowCommand(int argc, char** argv);
int RunSaveWriteCommand(int argc, char** argv);
int RunCsvDumpCommand(int argc, char** argv);
// Provided by LevelsCommand.cpp when it is built; otherwise a stand-in reports it missing.
int RunLevelsCommand(int argc, char** argv);
// The daily level of a date: "START TARGET ins=N del=N sub=N inv=N", then a shortest solution.
int RunDailyCommand(int argc, char** argv);
