/*
 * Entry point: argc and argv go to zd::runZonedeck, and its result becomes the exit status.
 */
#include "app/Application.h"

int main(int argc, char** argv) {
    return zd::runZonedeck(argc, argv);
}
