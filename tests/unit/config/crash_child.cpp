// Runs configuration setters in a loop until killed, printing one line after each, so that a test can kill it
// at any moment of a save.
#include "config/commands.h"
#include "core/app.h"
#include "support/fake_host.h"

#include <cstdio>
#include <string>

using namespace moxtail;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: config_crash_child <app data folder>\n");
        return 2;
    }
    test::FakeHost host;
    App app(host, argv[1], 1);
    const std::string long_id(3000, 'x');
    for (unsigned long i = 0;; ++i) {
        Result<OrderedJson> answer = OrderedJson();
        switch (i % 4) {
        case 0:
            answer = config::commands::set_avatar_size(app, 0.2 + double(i % 37) / 10);
            break;
        case 1:
            answer = config::commands::set_language(app, i % 8 == 1 ? "zh-CN" : "en-US");
            break;
        case 2:
            answer = config::commands::set_active_avatar(app, long_id.substr(0, i % long_id.size()) + "id");
            break;
        default:
            answer = config::commands::get_config(app);
            break;
        }
        if (!answer) {
            std::fprintf(stderr, "%s\n", answer.error_text().c_str());
            return 1;
        }
        host.clear_events();
        std::printf("%lu\n", i);
        std::fflush(stdout);
    }
}
