/*
 * Turns the kit's JSON settings into a KitConfig and collects a message for each value it cannot
 * use. ReadKitConfig walks the sections in a fixed order and hands each key to a Reader, whose
 * methods write to the target field after the value has passed its check, so a rejected value
 * leaves the field as it was. Problems do not stop the reading; they gather in one list that the
 * Reader shares with its caller. The lookups on KitConfig then settle per-placement overrides
 * against the ads-wide values.
 */
#include "kit/KitConfig.h"

namespace cf::kit {
namespace {

// Small typed readers: a missing key keeps the default silently, a wrong type is reported.
class Reader {
 public:
  // Keeps a reference to the caller's list, which must outlive the reader.
  explicit Reader(std::vector<std::string>& problems) : _problems(problems) {}

  // Returns a pointer into `parent`, valid as long as that JSON is not changed, or null when there
  // is nothing to read. An explicit null counts as an absent section, whereas Number, Bool and
  // String report null as a wrong type.
  const nlohmann::json* Section(const nlohmann::json& parent, const std::string& path, const char* key) {
    auto it = parent.find(key);
    if (it == parent.end() || it->is_null()) return nullptr;
    if (!it->is_object()) {
      Problem(path + key, "expected an object");
      return nullptr;
    }
    return &*it;
  }

  void Number(const nlohmann::json& parent, const std::string& path, const char* key, double& out,
              double min) {
    auto it = parent.find(key);
    if (it == parent.end()) return;
    if (!it->is_number()) return Problem(path + key, "expected a number");
    const double v = it->get<double>();
    // Written as a negated comparison so that NaN, which fails every comparison, is rejected along
    // with values below `min`.
    if (!(v >= min)) return Problem(path + key, "expected a number of at least " + Trim(min));
    out = v;
  }
  void Bool(const nlohmann::json& parent, const std::string& path, const char* key, bool& out) {
    auto it = parent.find(key);
    if (it == parent.end()) return;
    if (!it->is_boolean()) return Problem(path + key, "expected true or false");
    out = it->get<bool>();
  }
  // Keeps three states apart: true, false and unset. Null in the file clears the value, while an
  // absent key leaves it as it is.
  void OptionalBool(const nlohmann::json& parent, const std::string& path, const char* key,
                    std::optional<bool>& out) {
    auto it = parent.find(key);
    if (it == parent.end()) return;
    if (it->is_null()) {
      out.reset();
      return;
    }
    if (!it->is_boolean()) return Problem(path + key, "expected true, false or null");
    out = it->get<bool>();
  }
  void String(const nlohmann::json& parent, const std::string& path, const char* key, std::string& out) {
    auto it = parent.find(key);
    if (it == parent.end()) return;
    if (!it->is_string()) return Problem(path + key, "expected a string");
    out = it->get<std::string>();
  }
  void Strings(const nlohmann::json& parent, const std::string& path, const char* key,
               std::vector<std::string>& out) {
    auto it = parent.find(key);
    if (it == parent.end()) return;
    // Collected apart from `out`, so one bad element discards the whole new list: for ["a", 3] the
    // target keeps what it had and not just "a".
    std::vector<std::string> list;
    if (it->is_array())
      for (const auto& e : *it) {
        if (!e.is_string()) return Problem(path + key, "expected an array of strings");
        list.push_back(e.get<std::string>());
      }
    else
      return Problem(path + key, "expected an array of strings");
    out = std::move(list);
  }
  // The two flags say which outcomes this step accepts besides success and error, and the message
  // lists the same set. For confirmResult, "cancelled" gives: expected "success" or "error", got
  // "cancelled".
  void Result(const nlohmann::json& parent, const std::string& path, const char* key, Outcome& out,
              bool allowCancel, bool allowUnconfirmed = false) {
    auto it = parent.find(key);
    if (it == parent.end()) return;
    if (!it->is_string()) return Problem(path + key, "expected a string");
    const std::string text = it->get<std::string>();
    if (text == "success")
      out = Outcome::Success;
    else if (text == "error")
      out = Outcome::Error;
    else if (text == "cancelled" && allowCancel)
      out = Outcome::Cancelled;
    else if (text == "unconfirmed" && allowUnconfirmed)
      out = Outcome::Unconfirmed;
    else
      Problem(path + key, std::string("expected \"success\"") + (allowCancel ? ", \"cancelled\"" : "") +
                              (allowUnconfirmed ? ", \"unconfirmed\"" : "") + " or \"error\", got \"" + text +
                              "\"");
  }
  void Reward(const nlohmann::json& parent, const std::string& path, const char* key, bool& earned) {
    auto it = parent.find(key);
    if (it == parent.end()) return;
    // A value that is not a string becomes empty text here and so ends in the problem branch
    // below.
    const std::string text = it->is_string() ? it->get<std::string>() : std::string();
    if (text == "earned")
      earned = true;
    else if (text == "closed")
      earned = false;
    else
      Problem(path + key, "expected \"earned\" or \"closed\"");
  }

  void Problem(const std::string& key, const std::string& what) { _problems.push_back(key + ": " + what); }

 private:
  // std::to_string writes six decimals, so 1.5 comes as "1.500000" and is cut to "1.5". The point
  // stops the loop before whole digits are lost: "10.000000" becomes "10." and then "10".
  static std::string Trim(double v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
  std::vector<std::string>& _problems;
};

// Builds a new list and swaps it in at the end, so a products array replaces the earlier products
// instead of adding to them. An entry without an id is dropped; an entry with other faults is kept
// with defaults for those values.
void ReadProducts(Reader& r, const nlohmann::json& root, KitConfig& out) {
  auto it = root.find("products");
  if (it == root.end()) return;
  if (!it->is_array()) return r.Problem("products", "expected an array");
  std::vector<PVProduct> products;
  for (std::size_t i = 0; i < it->size(); ++i) {
    const nlohmann::json& p = (*it)[i];
    // Makes the messages point at the entry, as in "products[2].price: expected a string".
    const std::string path = "products[" + std::to_string(i) + "].";
    if (!p.is_object()) {
      r.Problem("products[" + std::to_string(i) + "]", "expected an object");
      continue;
    }
    PVProduct product;
    r.String(p, path, "id", product.Id);
    // An id of the wrong type stays empty and also ends here, so it is reported twice.
    if (product.Id.empty()) {
      r.Problem(path + "id", "missing; product skipped");
      continue;
    }
    // Stays in force when the type is absent or not a string. An unknown name is reported but
    // handled as NonConsumable as well.
    std::string type = "NonConsumable";
    r.String(p, path, "type", type);
    product.Type = type == "Consumable" ? PVProductType::Consumable : PVProductType::NonConsumable;
    if (type != "Consumable" && type != "NonConsumable")
      r.Problem(path + "type", "expected \"Consumable\" or \"NonConsumable\"; taken as NonConsumable");
    r.String(p, path, "price", product.LocalizedPrice);
    std::string title;
    r.String(p, path, "title", title);
    if (!title.empty()) out.productTitles[product.Id] = title;
    products.push_back(std::move(product));
  }
  out.products = std::move(products);
}

}  // namespace

// A placement decides only when it sets the value itself. With rewardedAvailable true, a placement
// with available false answers false, and one that sets just rewardedResult still answers true.
bool KitConfig::RewardedAvailableAt(const std::string& place) const {
  auto it = placements.find(place);
  return it != placements.end() && it->second.available ? *it->second.available : rewardedAvailable;
}
bool KitConfig::InterstitialAvailableAt(const std::string& place) const {
  auto it = placements.find(place);
  return it != placements.end() && it->second.available ? *it->second.available : interstitialAvailable;
}
bool KitConfig::RewardEarnedAt(const std::string& place) const {
  auto it = placements.find(place);
  return it != placements.end() && it->second.rewardEarned ? *it->second.rewardEarned : rewardEarned;
}
// The first match wins. The pointer leads into `products` and is no longer valid once that list is
// replaced.
const PVProduct* KitConfig::FindProduct(const std::string& id) const {
  for (const PVProduct& p : products)
    if (p.Id == id) return &p;
  return nullptr;
}

std::vector<std::string> ReadKitConfig(const nlohmann::json& root, KitConfig& out) {
  std::vector<std::string> problems;
  Reader r(problems);
  // Returns with `out` untouched, because none of the readers can work on a root that is not an
  // object.
  if (!root.is_object()) {
    problems.push_back("the settings are not a JSON object");
    return problems;
  }
  r.String(root, "", "appKey", out.appKey);
  r.String(root, "", "language", out.language);
  r.String(root, "", "supportUrl", out.supportUrl);
  if (const nlohmann::json* init = r.Section(root, "", "initialization"))
    r.Number(*init, "initialization.", "seconds", out.initSeconds, 0.0);
  if (const nlohmann::json* consent = r.Section(root, "", "consent"))
    r.OptionalBool(*consent, "consent.", "gdprApplicable", out.gdprApplicable);

  if (const nlohmann::json* ads = r.Section(root, "", "ads")) {
    r.Number(*ads, "ads.", "placeholderSeconds", out.adSeconds, 0.0);
    r.Bool(*ads, "ads.", "banner", out.bannerAvailable);
    r.Bool(*ads, "ads.", "interstitial", out.interstitialAvailable);
    r.Bool(*ads, "ads.", "rewarded", out.rewardedAvailable);
    r.Reward(*ads, "ads.", "rewardedResult", out.rewardEarned);
    // The reader writes doubles and the field is a float, so the value goes through a copy.
    // Starting from the current value means an absent or rejected key writes the same delay back.
    double delay = out.interstitialPopupDelay;
    r.Number(*ads, "ads.", "pv_interstitial_popup_delay", delay, 0.0);
    out.interstitialPopupDelay = static_cast<float>(delay);
    double fromLevel = out.interstitialFromLevel;
    r.Number(*ads, "ads.", "interstitialFromLevel", fromLevel, 0.0);
    // Bounded before the cast, since converting a double beyond the range of int is undefined. 2.7
    // becomes level 2 and 5e9 becomes 1000000.
    out.interstitialFromLevel = fromLevel < 1e6 ? static_cast<int>(fromLevel) : 1000000;
    r.Number(*ads, "ads.", "interstitialCooldownSeconds", out.interstitialCooldownSeconds, 0.0);
    // Read after the ads-wide values, because a placement's rewardedResult starts from
    // out.rewardEarned.
    if (const nlohmann::json* places = r.Section(*ads, "ads.", "placements")) {
      for (auto it = places->begin(); it != places->end(); ++it) {
        const std::string path = "ads.placements." + it.key() + ".";
        if (!it->is_object()) {
          r.Problem("ads.placements." + it.key(), "expected an object");
          continue;
        }
        PlacementConfig pc;
        r.OptionalBool(*it, path, "available", pc.available);
        // Tested first so that a placement without the key keeps rewardEarned unset and goes on
        // following the ads-wide result.
        if (it->contains("rewardedResult")) {
          bool earned = out.rewardEarned;
          r.Reward(*it, path, "rewardedResult", earned);
          pc.rewardEarned = earned;
        }
        out.placements[it.key()] = pc;
      }
    }
  }

  if (const nlohmann::json* store = r.Section(root, "", "store")) {
    r.Bool(*store, "store.", "available", out.storeAvailable);
    // A purchase may also end as cancelled or unconfirmed. Confirming and restoring below accept
    // just success and error.
    r.Result(*store, "store.", "purchaseResult", out.purchaseResult, true, true);
    r.Number(*store, "store.", "sheetSeconds", out.storeSheetSeconds, 0.0);
    r.Result(*store, "store.", "confirmResult", out.confirmResult, false);
    r.Result(*store, "store.", "restoreResult", out.restoreResult, false);
    r.Strings(*store, "store.", "owned", out.ownedAtFirstStart);
    r.Strings(*store, "store.", "pendingAtStart", out.pendingAtFirstStart);
  }
  ReadProducts(r, root, out);

  // Copied whole without looking at its keys. An explicit null is reported, as it is no object.
  auto gs = root.find("game_settings");
  if (gs != root.end()) {
    if (gs->is_object())
      out.gameSettings = *gs;
    else
      r.Problem("game_settings", "expected an object; the game keeps its defaults");
  }
  return problems;
}

}  // namespace cf::kit
