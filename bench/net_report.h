// The network benchmark's tables and lists: a row a connection, each
// figure with its goal beside it and "met" or "MISSED", as the other
// benchmarks print them; then the figures behind the table, and every game
// that went wrong with the command that plays it again.
#pragma once

#include <string>
#include <vector>

#include "net_tally.h"

struct TableRow {
    std::string label;
    const Tally *tally;
    int goals;             // the table's row whose stall and timing goals apply, or -1
    double round_trip_ms;  // of a row with goals
};

// one_machine: the same games on one machine, for what the network adds;
// null leaves those figures out.
void print_table(const std::vector<TableRow> &rows, const Tally *one_machine);

// The figures behind each row: the key's way in full, the library's
// throttle, the joins, the relay's counters, the steps compared.
void print_details(const std::vector<TableRow> &rows, const Tally *one_machine);

// Every game that differed, did not finish, gave its player up or was not
// played, with its seed and the command that plays it again; program is
// this program's path.
void print_notable(const Tally *tally, const std::string &program);
