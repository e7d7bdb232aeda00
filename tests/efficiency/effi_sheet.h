// The six parts of the efficiency picture's data item as a test builds them, and a
// data link that notes every part it was asked for.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "efficiency/effi_fixture.h"

namespace qel::testing {

inline constexpr double kSecond = 1.0 / 86400.0;

// One delivery: cells by their sheet names, shaped into parts on the way out.
struct EffiSheet {
    std::array<Value, 24> q{};  // Q2..Q25
    std::array<Value, 4> h38{Value(1.0), Value(2.0), Value(3.0), Value(4.0)};
    std::vector<std::array<Value, 3>> alarms;   // B, C, D from row 41
    std::vector<std::array<Value, 2>> rejects;  // M, N from row 41
    Value b13 = Value(8 * 3600 * kSecond);      // an eight-hour shift
    Value b6 = Value(2);

    EffiSheet() {
        Q(2) = 1000;                                                           // Z
        Q(4) = 250;                                                            // Y
        Q(5) = 33;                                                             // X
        Q(6) = 10;                                                             // W
        Q(7) = 0.9;                                                            // K
        Q(8) = 0.853;                                                          // J
        Q(25) = 12.5;                                                          // L
        for (int r = 13; r <= 24; ++r) Q(r) = Value((r - 12) * 60 * kSecond);  // one to twelve minutes
        for (int r = 0; r < 256; ++r) alarms.push_back({Value(r + 1), Value((r + 1) * kSecond), Value(r + 100)});
        for (int r = 0; r < 48; ++r) rejects.push_back({Value(r + 1), Value(2 * r + 1)});
    }
    Value& Q(int row) { return q.at(static_cast<size_t>(row - 2)); }

    [[nodiscard]] Array2D part0() const {
        Array2D a(1, 24);
        for (int r = 0; r < 24; ++r) a.at(0, r) = q[static_cast<size_t>(r)];
        return a;
    }
    [[nodiscard]] Array2D part1() const { return cells({{h38[0], h38[1], h38[2], h38[3]}}); }
    template <size_t N>
    static Array2D table(const std::vector<std::array<Value, N>>& rows) {
        Array2D a(static_cast<int>(N), static_cast<int>(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < N; ++c) a.at(static_cast<int>(c), static_cast<int>(r)) = rows[r][c];
        return a;
    }
    [[nodiscard]] std::map<int32_t, Variant> parts() const {
        return {{0, part0()},        {1, part1()},        {2, table(alarms)},
                {3, table(rejects)}, {4, cells({{b13}})}, {5, cells({{b6}})}};
    }
};

// Links that note each part asked for, as (part, mode).
struct NotingLinks : FakeLinks {
    struct Link : FakeLink {
        Link(std::vector<std::string>& journal, std::vector<std::pair<int, int>>& reads)
            : FakeLink(journal), m_reads(reads) {}
        Variant ReadPart(int32_t part, int32_t mode, int32_t a, int32_t b) override {
            m_reads.emplace_back(part, mode);
            return FakeLink::ReadPart(part, mode, a, b);
        }

    private:
        std::vector<std::pair<int, int>>& m_reads;
    };
    std::vector<std::pair<int, int>> reads;
    std::unique_ptr<ShiftDataLink> CreateLink() override {
        auto link = std::make_unique<Link>(journal, reads);
        made.push_back(link.get());
        return link;
    }
};

// The picture shown on links that note what is read.
inline void start_noting(EffiPanel& e, NotingLinks& links) {
    e.panel.module.services.links = &links;
    e.picture.BildInit(true);
    e.picture.BildShow(true);
}

// Hands the sheet to the picture's data link and raises its notification.
inline void deliver(EffiPanel& e, const std::map<int32_t, Variant>& parts) {
    static_cast<FakeLink&>(deref(e.picture.DatenQel())).parts = parts;
    e.picture.DatenQel()->OnNewData();
}
inline void deliver(EffiPanel& e, const EffiSheet& sheet) { deliver(e, sheet.parts()); }
// The default sheet as set changes it.
inline void deliver_changed(EffiPanel& e, const std::function<void(EffiSheet&)>& set) {
    EffiSheet sheet;
    set(sheet);
    deliver(e, sheet);
}

// A good shift header on the picture's header link: it asks for a new chart address.
inline void shift_header(EffiPanel& e) {
    ShiftDataLink* header = e.picture.SchichtQel();
    auto& fake = static_cast<FakeLink&>(*header);
    fake.parts[0] = cells({{Value::date(date_of(2026, 6, 14))}});
    fake.parts[1] = cells({{Value::date(0.25), Value::date(14.0 / 24)}});
    header->OnNewData();
}

}  // namespace qel::testing
