// A standard picture initialised and shown on a test panel, its data link a fake
// whose parts the test delivers.
#pragma once

#include <string>
#include <vector>

#include "standard/main_picture_norm.h"
#include "support/panel.h"

namespace qel::testing {

inline Array2D column_of(const std::vector<Value>& values) {
    std::vector<std::vector<Value>> rows;
    for (const Value& v : values) rows.push_back({v});
    return cells(rows);
}
inline Array2D row_of(const std::vector<Value>& values) { return cells({values}); }

// Time counters as the sheet holds them: B13 (base), B14, B15, B16, B17, B18.
struct Times {
    Value b13, b14, b15, b16, b17, b18;
    [[nodiscard]] Array2D part() const { return column_of({b13, b14, b15, b16, b17, b18}); }
};

// The standard picture with its values, faults and footer table open to the tests.
class TestNorm : public MainPictureNorm {
public:
    using MainPictureNorm::AlteWerte;
    using MainPictureNorm::MainPictureNorm;
    using MainPictureNorm::ProdBasisFehler;
    using MainPictureNorm::ProdWerte;
    using MainPictureNorm::ProdWerteFehler;
    using MainPictureNorm::ZeitWerte;
    using MainPictureNorm::ZeitWerteFehler;
    using ShiftPicture::FussTasten;
};

struct NormPanel : ShownPicture<TestNorm> {
    using ShownPicture::ShownPicture;
    void deliver(Variant times, Variant base, Variant prod) {
        data().parts[0] = std::move(times);
        data().parts[1] = std::move(base);
        data().parts[2] = std::move(prod);
        picture.DatenQel()->OnNewData();
    }
    void deliver(const Times& t, double b10, const std::vector<Value>& f38_k38) {
        deliver(t.part(), cells({{Value(b10)}}), row_of(f38_k38));
    }
};

}  // namespace qel::testing
