#pragma once
// The engine's start-up and main loop, shared by both programs; each program's
// entry point sets its release first. Returns the process's exit code
// (platform/exit_codes.h) when the book cannot be opened or a maintenance
// mode ends; the other ends leave through end_process, and play never
// returns.
int engine_main(int argc, char** argv);
