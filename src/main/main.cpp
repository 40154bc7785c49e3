/*
 * Entry point: passes the arguments to app_main and returns its status unchanged.
 */
#include "main/app_main.h"

int main(int argc, char** argv) {
    return moxtail::app_main(argc, argv);
}
