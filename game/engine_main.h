#pragma once
// The engine's start-up and main loop, shared by both programs; each program's
// entry point sets its release first.
int engine_main(int argc, char** argv);
