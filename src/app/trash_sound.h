#pragma once
// The sound of a file dropped in the trash ("drop-trash-sound").

namespace app {

// Plays it without waiting for it.
void playTrashSound();

}  // namespace app
