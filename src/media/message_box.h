#pragma once
// The program's own message box: the host's boxes drawn in the game window
// with the game's font and border, over the picture that was there, so that
// they show on any X server and answer to the same input as the game. The
// shell hands it to the host at start-up.
#include "host/dialog.h"
#include "host/types.h"

// Shows `text` (lines split at '\n') with an OK button, or Yes and No, until
// it is answered; returns the answer, or -1 when there is no screen to show
// it on. Enter gives the default answer, Esc No (OK for an OK box), Y and N
// answer a question, and so does a click on a button. The picture under the
// box comes back afterwards, and the press that answered is not seen again
// by the screen behind.
i32 img_run_message_box(const char* title, const char* text, HostDialogKind kind, i32 default_answer);
