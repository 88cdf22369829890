// The game's sounds: a coin for each side at a pitch of its own, the end of
// a game and a new one. The only file of the game that calls the audio
// addon. Without a sound device the game plays on in silence.
#pragma once

#include <allegro5/allegro_audio.h>

#include "rules/step.h"

struct Sounds {
    ALLEGRO_SAMPLE *coin[SIDES];  // by Side
    ALLEGRO_SAMPLE *end;          // the last coin went
    ALLEGRO_SAMPLE *new_game;
};

enum SoundStart {
    SOUND_PLAYS,      // a device plays the sounds
    SOUND_SILENT,     // no device: the files still load, so a broken one is
                      // found on any machine, but nothing is heard
    SOUND_NO_CODECS,  // the files cannot even be read: the game plays without
};

// Starts the audio addon and a voice that runs from now on, so that the
// first sound comes as quickly as every later one.
SoundStart start_sound();

// One sound file; NULL when it is missing or cannot be read as a sound.
ALLEGRO_SAMPLE *load_sound(const char *path);

// Answers what the rules did in a pass. Never waits on the device.
void play_sounds(const Sounds *sounds, const Happened *happened);

// Silences every sound, those playing too, or lets them be heard again.
void mute_sounds(bool muted);

void release_sounds(Sounds *sounds);
