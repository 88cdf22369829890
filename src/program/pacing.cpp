#include "program/pacing.h"

int refresh_rate(ALLEGRO_DISPLAY *display)
{
    int rate = al_get_display_refresh_rate(display);
    return rate > 0 ? rate : DEFAULT_REFRESH_RATE;
}

bool start_pacing(Pacing *pacing, ALLEGRO_DISPLAY *display)
{
    pacing->rate = refresh_rate(display);
    pacing->timer = al_create_timer(1.0 / pacing->rate);
    pacing->queue = al_create_event_queue();
    if (!pacing->timer || !pacing->queue) {
        stop_pacing(pacing);
        return false;
    }
    al_register_event_source(pacing->queue, al_get_timer_event_source(pacing->timer));
    // The window's events come here too, besides the frame loop's own
    // queue, only to end the wait: the pass takes them from its queue.
    al_register_event_source(pacing->queue, al_get_display_event_source(display));
    al_start_timer(pacing->timer);
    return true;
}

void wait_for_refresh(Pacing *pacing, ALLEGRO_DISPLAY *display)
{
    al_wait_for_event(pacing->queue, NULL);
    al_flush_event_queue(pacing->queue);
    // Asked after every wait, which costs a field's read: the window may
    // have gone to another screen, or to full screen, since.
    int rate = refresh_rate(display);
    if (rate != pacing->rate) {
        pacing->rate = rate;
        al_set_timer_speed(pacing->timer, 1.0 / rate);
    }
}

void stop_pacing(Pacing *pacing)
{
    if (pacing->timer)
        al_destroy_timer(pacing->timer);
    if (pacing->queue)
        al_destroy_event_queue(pacing->queue);
    *pacing = Pacing{};
}
