// Where the bombs of a new game come down to the cannon's row when nobody touches a key and no
// shot is fired: one line "frame x" for each bomb, the game frame (counted from the game's set-up,
// the first frame 1) in which it first reaches the row, and its centre column. The game is the
// same frame for frame in every run, and the cannon's walk changes nothing of the formation or
// its bombs, so the end-to-end suite reads here where to stand the cannon for a bomb to find it.
//
//   bomb_landings_<profile> FRAMES
//
// The game's own play code runs here without a window or a clock: presenting is off, so no frame
// waits, and the cannon stays shielded, so that every bomb falls through its row to the end.
#include <cstdio>
#include <cstdlib>

#include "build_profile.hpp"
#include "display/presenter.hpp"
#include "play/bombs.hpp"
#include "play/cannon.hpp"
#include "play/game.hpp"

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 0;
    game_start();
    present_enabled = 0;
    for (int frame = 1; frame <= frames; ++frame) {
        respawn_timer = 1 << 20;
        if (game_frame() == 0) break;
        // A bomb falls 3 rows a frame: this is the one frame in which its bottom reached the row.
        for (const Bomb& b : bombs) {
            if (b.kind != 0 && b.y + 8 >= CANNON_Y && b.y + 8 - 3 < CANNON_Y) {
                std::printf("%d %d\n", frame, b.x);
            }
        }
    }
    return 0;
}
