// publisher-services: serves the geolocation, A/B-test and tracking endpoints on loopback until
// interrupted. Prints "listening on <base url>" on standard output once it accepts requests.
// Without options it serves the game as shipped: its keys, its application id, and the address
// its assets call; the configuration check says what would not work with the game.
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>

#include "engine/core/Log.h"
#include "tools/publisher-services/PublisherServices.h"

int main(int argc, char** argv) {
    CLI::App app{"Loopback stand-in for the publisher's geolocation, A/B-test and tracking services"};
    std::string configPath;
    std::string host;
    int port = -1;
    bool quiet = false;
    app.add_option("--config", configPath, "JSON configuration file (see README.md)");
    app.add_option("--host", host, "address to bind (default 127.0.0.1; keep it on loopback)");
    app.add_option("--port", port, "port to bind; 0 picks a free one (default: the port the game calls)")
        ->check(CLI::Range(0, 65535));
    app.add_flag("--quiet", quiet, "no log line per request");
    CLI11_PARSE(app, argc, argv);

    const tools::GameIdentity game = tools::LoadGameIdentity();
    std::string error;
    auto loaded = configPath.empty() ? tools::ParseConfig(nlohmann::ordered_json::object(), error, game)
                                     : tools::LoadConfig(configPath, error, game);
    if (!loaded) {
        engine::Log::Errorf("publisher-services: {}", error);
        return 2;
    }
    tools::PublisherServicesConfig config = std::move(*loaded);
    if (!host.empty()) config.host = host;
    if (port >= 0) config.port = port;
    config.logRequests = !quiet;
    const std::vector<std::string> problems = tools::CheckConfig(config, game);
    for (const std::string& problem : problems) engine::Log::Warningf("publisher-services: configuration check: {}", problem);
    if (problems.empty()) engine::Log::Info("publisher-services: configuration check: everything matches the game as shipped");

    // Block the stop signals before any thread starts, so only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    tools::PublisherServices services(std::move(config));
    if (!services.Start()) return 1;
    std::printf("listening on %s\n", services.BaseUrl().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    engine::Log::Info("publisher-services: stopping");
    services.Stop();
    return 0;
}
