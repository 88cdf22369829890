/*
 * Runs find_upnp_router in a thread and hands its router over through a state that caller and
 * thread share under one mutex. The router's URLs have one owner at a time: the thread, then the
 * state, then whoever upnp_search_done gave them to.
 */
#include "network/router/upnp_search.h"

void start_upnp_search(UpnpSearch *search, int wait_ms)
{
    search->state = std::make_shared<UpnpSearchState>();
    // The thread holds its own reference, so the state outlives the UpnpSearch if the thread is
    // detached.
    std::shared_ptr<UpnpSearchState> state = search->state;
    search->thread = std::thread([state, wait_ms] {
        UpnpRouter found;
        find_upnp_router(&found, wait_ms);
        std::lock_guard<std::mutex> hold(state->mutex);
        if (state->abandoned)
            release_upnp_router(&found);
        else
            state->router = found;
        state->done = true;
    });
}

bool upnp_search_done(UpnpSearch *search, UpnpRouter *router)
{
    std::lock_guard<std::mutex> hold(search->state->mutex);
    if (!search->state->done)
        return false;
    *router = search->state->router;
    search->state->router = UpnpRouter{};  // now the caller's
    return true;
}

void end_upnp_search(UpnpSearch *search)
{
    if (!search->thread.joinable())
        return;
    bool done;
    {
        std::lock_guard<std::mutex> hold(search->state->mutex);
        done = search->state->done;
        search->state->abandoned = true;
        // Frees a result nobody collected; one already handed over left an empty router here.
        release_upnp_router(&search->state->router);
    }
    if (done)
        search->thread.join();
    else
        search->thread.detach();
}
