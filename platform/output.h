#pragma once
// Protocol lines to the interface. Every line goes out through send_line: one
// write and a flush under the output lock, so lines of the two threads never
// mix. Outside text is only ever an argument, never a format.

// Writes the text to standard output as it is and flushes it.
void send_line(const char* text);

// Ends a line that the last text sent left open (the console's list of root
// moves has no line end of its own), so that the next line starts a line.
void end_open_line();

// "telluser <text>\n".
void tell_user(const char* text);

// "telluser <<*>> Error (<what>): <detail> <<*>>\n".
void tell_error(const char* what, const char* detail);
