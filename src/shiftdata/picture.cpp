#include "shiftdata/picture.h"

#include "shared/procedure.h"

namespace qel {

PictureControl::PictureControl(std::string kind, std::string name, Module& module, std::string_view prefix)
    : MemberControl(std::move(kind), std::move(name), module) {
    // Set-only members that keep nothing: the picture keeps BildInitWert and BildShowWert itself.
    declare_member("BildInit", std::string(prefix) + "BildInit", "", false).let =
        [this](Procedure& p, Member&, const Value& v) { bild_init(p, to_flag(v)); };
    declare_member("BildShow", std::string(prefix) + "BildShow", "", false).let =
        [this](Procedure& p, Member&, const Value& v) { bild_show(p, to_flag(v)); };
}

}  // namespace qel
