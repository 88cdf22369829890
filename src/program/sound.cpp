#include "program/sound.h"

#include <allegro5/allegro_acodec.h>

// Sounds that may play at once: two coins, the end and a new game, with
// room to spare.
constexpr int SOUNDS_AT_ONCE = 8;

// Frames the PulseAudio driver mixes at a time. Its default of 1024 puts a
// coin's sound up to 23 ms behind the pass that took the coin on top of the
// server's own buffer, which made the whole delay about 50 ms; a quarter
// of that brings it to about 40 ms for a few more wake-ups of the
// library's sound thread. A value the player set in the library's
// configuration file is kept.
static const char *PULSEAUDIO_FRAMES = "256";

SoundStart start_sound()
{
    ALLEGRO_CONFIG *config = al_get_system_config();
    if (config && !al_get_config_value(config, "pulseaudio", "buffer_size"))
        al_set_config_value(config, "pulseaudio", "buffer_size", PULSEAUDIO_FRAMES);

    bool device = al_install_audio();
    if (!al_init_acodec_addon())
        return SOUND_NO_CODECS;
    // Reserving the samples makes the default mixer and its voice, which
    // from then on plays silence until a sound comes: the stream to the
    // sound server is open and running before the first coin.
    if (!device || !al_reserve_samples(SOUNDS_AT_ONCE))
        return SOUND_SILENT;
    return SOUND_PLAYS;
}

ALLEGRO_SAMPLE *load_sound(const char *path)
{
    return al_load_sample(path);
}

static void play(ALLEGRO_SAMPLE *sound)
{
    // Without a device there is no mixer, and nothing plays.
    if (sound)
        al_play_sample(sound, 1.0f, 0.0f, 1.0f, ALLEGRO_PLAYMODE_ONCE, NULL);
}

void play_sounds(const Sounds *sounds, const Happened *happened)
{
    for (int side = 0; side < SIDES; side++)
        if (happened->took_coin[side])
            play(sounds->coin[side]);
    if (happened->game_ended)
        play(sounds->end);
    if (happened->new_game)
        play(sounds->new_game);
}

void mute_sounds(bool muted)
{
    ALLEGRO_MIXER *mixer = al_get_default_mixer();
    if (mixer)
        al_set_mixer_gain(mixer, muted ? 0.0f : 1.0f);
}

void release_sounds(Sounds *sounds)
{
    ALLEGRO_SAMPLE *all[] = {sounds->coin[RIGHT_SIDE], sounds->coin[LEFT_SIDE], sounds->end,
                             sounds->new_game};
    for (ALLEGRO_SAMPLE *sound : all)
        if (sound)
            al_destroy_sample(sound);
    *sounds = Sounds{};
}
