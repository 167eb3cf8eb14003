#pragma once
// Message boxes. Headless runs (no display, the offscreen or dummy video
// driver, DUNMERE_HEADLESS set, or a test that asks) print the text to stderr
// and take a scripted answer, or the default button when none is scripted.
#include "host/types.h"

enum HostDialogKind : i32 { HOST_DIALOG_OK, HOST_DIALOG_YES_NO };

// Answers carry the numbers the game compares message-box results with.
enum : i32 { HOST_ANSWER_OK = 1, HOST_ANSWER_YES = 6, HOST_ANSWER_NO = 7 };

// Shows the box over the main window and returns the answer.
i32 host_message_box(const char* title, const char* text, HostDialogKind kind, i32 default_answer);

// The program's own box, drawn in its window with its font and border, which
// the layers above hand down at start-up. It returns the answer, or -1 when
// it cannot show the box (no window or screen yet): the system's box asks
// then. Null: the system's box always.
using HostDrawnMessageBox = i32 (*)(const char* title, const char* text, HostDialogKind kind, i32 default_answer);
extern HostDrawnMessageBox host_drawn_message_box;

// For tests: force headless boxes; queue answers for the next boxes (first
// in, first used); read back what the last box said.
void host_dialog_force_headless(bool on);
void host_dialog_script_answer(i32 answer);
void host_dialog_reset();  // no scripted answers, count and texts cleared
i32 host_dialog_count();
const char* host_dialog_last_title();
const char* host_dialog_last_text();

// For tests and headless runs of the tools' file dialogs: queue the next
// dialogs' answers (first in, first used); nullptr answers "cancel". Nothing
// queued answers cancel. The reset empties this queue too.
void host_dialog_script_file_name(const char* name);

// The dialogs' side of that queue: 1 with the next queued name in out, 0 for
// a queued cancel (or a name that does not fit out), -1 when nothing is queued.
i32 host_dialog_next_file_name(char* out, i32 out_size);
// Every file dialog is noted here before it answers: counted, with its filter
// and title kept, as the boxes keep their texts. The reset clears them.
void host_dialog_note_file_dialog(const char* filter, const char* title);
i32 host_dialog_file_dialog_count();
const char* host_dialog_last_file_dialog_filter();
const char* host_dialog_last_file_dialog_title();
// True when no box or dialog can be shown to anyone (the rules above).
bool host_dialog_headless();
