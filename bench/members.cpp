// A member of a library control reached by name, as the container sets and reads
// a window part's members on every notification.
#include <benchmark/benchmark.h>

#include "shared/member_control.h"
#include "shared/module.h"

namespace {

class Members : public qel::MemberControl {
public:
    explicit Members(qel::Module& module) : MemberControl("Window", "Window", module, 1) {
        // Two dozen members; the one called is the last to be found.
        for (int i = 0; i < 24; ++i) {
            const std::string name = "Member" + std::to_string(i);
            declare_member(name, "W Let " + name, "W Get " + name);
        }
    }
};

void BM_LetStoredMemberByName(benchmark::State& state) {
    qel::Module module{qel::Services{}};
    Members control(module);
    const qel::Value value(7);
    for (auto _ : state) control.let("Member23", value);
    benchmark::DoNotOptimize(control.writes());
}
BENCHMARK(BM_LetStoredMemberByName);

void BM_GetStoredMemberByName(benchmark::State& state) {
    qel::Module module{qel::Services{}};
    Members control(module);
    for (auto _ : state) benchmark::DoNotOptimize(control.get_member("Member23"));
}
BENCHMARK(BM_GetStoredMemberByName);

}  // namespace
