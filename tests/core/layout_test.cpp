#include <gtest/gtest.h>

#include "layout/placement.h"
#include "layout/scale.h"
#include "layout/view_layout.h"

namespace marquell {
namespace {

constexpr int DPIS[] = {96, 120, 144, 110};

bool inside(const Box& box, Extent area) {
  return box.left >= 0 && box.top >= 0 && box.right <= area.width && box.bottom <= area.height && box.width() >= 0 &&
         box.height() >= 0;
}

TEST(Scale, RoundsToTheNearestPixelAsMulDivDoes) {
  const struct {
    int pixels, dpi, expected;
  } cases[] = {
      {20, 96, 20}, {292, 144, 438}, {154, 144, 231}, {14, 120, 18}, {1, 144, 2}, {20, 110, 23},
      {60, 110, 69}, {48, 110, 55}, {3, 110, 3}, {292, 110, 335}, {154, 110, 176}, {-5, 144, -8}, {0, 110, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(scale(c.pixels, c.dpi), c.expected) << c.pixels << " at " << c.dpi;
  EXPECT_EQ(scale(std::int64_t{1} << 40, 192), std::int64_t{1} << 41);
}

TEST(Scale, PlacementRoundsLikeTheViews) {
  // At 110 DPI the margins are 23 and 69: truncating would give 22 and 68.
  const WindowSize plaque{scale(292, 110), scale(154, 110)};
  EXPECT_EQ(place_window({0, 0, 1920, 1080}, plaque, {}, 110), (ScreenPoint{1920 - 335 - 23, 1080 - 176 - 69}));
  EXPECT_EQ(place_window({0, 0, 1920, 1080}, plaque, {true, 1900, 1000}, 110),
            (ScreenPoint{1920 - 335, 1080 - 176 - 55}));
}

TEST(SplitRow, GivesEachButtonHalfOfWhatTheRowLeaves) {
  const struct {
    int left, right;
    Extent first, second;
    int gap;
    Box expected_first, expected_second;
  } cases[] = {
      {14, 278, {70, 23}, {62, 21}, 2, {16, 5, 148, 28}, {152, 5, 276, 28}},
      {14, 279, {70, 23}, {62, 23}, 2, {16, 5, 148, 28}, {152, 5, 277, 28}},  // the odd pixel goes right
      {11, 309, {130, 23}, {160, 23}, 2, {13, 5, 143, 28}, {147, 5, 307, 28}},
      {0, 100, {80, 20}, {80, 20}, 3, {3, 5, 83, 25}, {89, 5, 97, 25}},  // too narrow: the first keeps its width
  };
  for (const auto& c : cases) {
    const auto [first, second] = split_row(c.left, c.right, 5, std::array{c.first, c.second}, c.gap);
    EXPECT_EQ(first, c.expected_first) << c.left << ".." << c.right;
    EXPECT_EQ(second, c.expected_second) << c.left << ".." << c.right;
  }
  // One button a power action, however many: each takes an even share, the last the rest.
  EXPECT_EQ(split_row(10, 110, 5, std::array{Extent{40, 20}}, 2), (std::array{Box{12, 5, 108, 25}}));
  EXPECT_EQ(split_row(0, 300, 5, std::array{Extent{50, 20}, Extent{60, 20}, Extent{70, 24}}, 2),
            (std::array{Box{2, 5, 88, 29}, Box{92, 5, 188, 29}, Box{192, 5, 298, 29}}));
}

constexpr std::size_t SHUTDOWN = index_of(PowerAction::shutdown), RESTART = index_of(PowerAction::restart);

// The plaque's texts and buttons as measured at `dpi`, with neither line under the role.
PlaqueMeasures measured(int dpi) {
  const auto px = [dpi](int pixels) { return scale(pixels, dpi); };
  PlaqueMeasures measures{.name_height = px(30), .role_height = px(16), .startup_toggle = {px(80), px(21)},
                          .settings = {px(62), px(19)}};
  measures.power_buttons[SHUTDOWN] = {px(70), px(23)};
  measures.power_buttons[RESTART] = {px(62), px(23)};
  return measures;
}

TEST(PlaqueLayout, CutsTheCornersOfEachOutlineAndScalesEachCornerOnItsOwn) {
  const PlaqueGeometry& g = PLAQUE_GEOMETRY;
  const Box outer{g.outer_inset, g.outer_inset, g.size.width - g.outer_inset, g.size.height - g.outer_inset};
  const int c = g.corner_cut;
  const std::array<Point, 8> expected = {{{outer.left + c, outer.top}, {outer.right - c, outer.top},
                                          {outer.right, outer.top + c}, {outer.right, outer.bottom - c},
                                          {outer.right - c, outer.bottom}, {outer.left + c, outer.bottom},
                                          {outer.left, outer.bottom - c}, {outer.left, outer.top + c}}};
  EXPECT_EQ(cut_corner_polygon(outer, c, 96), expected);
  // At 120 DPI (3, 3) scales to (4, 4) and 14 to 18, but their sum 17 to 21, not 22.
  EXPECT_EQ(cut_corner_polygon({3, 3, 289, 151}, 14, 120)[0], (Point{21, 4}));

  for (const int dpi : DPIS) {
    SCOPED_TRACE(dpi);
    const auto px = [dpi](int pixels) { return scale(pixels, dpi); };
    const PlaqueLayout layout = layout_plaque(dpi, measured(dpi));
    const Box inner{g.inner_inset, g.inner_inset, g.size.width - g.inner_inset, g.size.height - g.inner_inset};
    EXPECT_EQ(layout.outer, cut_corner_polygon(outer, c, dpi));
    EXPECT_EQ(layout.inner, cut_corner_polygon(inner, c, dpi));
    EXPECT_EQ(layout.outer_outline, px(g.outer_outline));
    EXPECT_EQ(layout.inner_outline, std::max(1, px(g.inner_outline)));
    EXPECT_EQ(layout.top_line, (Box{px(g.top_line.left), px(g.top_line.top), px(g.top_line.right),
                                    px(g.top_line.top) + std::max(1, px(1))}));
    // The line lies inside the outer outline's straight top edge, below the outline itself.
    EXPECT_GT(layout.top_line.left, layout.outer[0].x);
    EXPECT_LT(layout.top_line.right, layout.outer[1].x);
    EXPECT_GE(layout.top_line.top, layout.outer[0].y + layout.outer_outline);
    EXPECT_LT(layout.top_line.bottom, layout.panel.top);
    EXPECT_EQ(layout.panel, (Box{px(g.panel.left), px(g.panel.top), px(g.panel.right), px(g.panel.bottom)}));
    // The panel stands inside the inner outline's straight edges.
    EXPECT_GT(layout.panel.left, layout.inner[7].x);
    EXPECT_GT(layout.panel.top, layout.inner[0].y);
    EXPECT_LT(layout.panel.right, layout.inner[2].x);
    EXPECT_LT(layout.panel.bottom, layout.inner[4].y);
  }
}

TEST(PlaqueLayout, StacksTheRowsInsideThePanelAtEveryScale) {
  const PlaqueLayout at_96 = layout_plaque(96, measured(96));
  EXPECT_EQ(at_96.size, PLAQUE_GEOMETRY.size);
  EXPECT_EQ(at_96.name, (Box{14, 12, 278, 42}));
  EXPECT_EQ(at_96.role, (Box{14, 43, 278, 59}));
  EXPECT_EQ(at_96.power_buttons[SHUTDOWN], (Box{16, 73, 148, 96}));
  EXPECT_EQ(at_96.power_buttons[RESTART], (Box{152, 73, 276, 96}));
  EXPECT_EQ(at_96.settings, (Box{216, 106, 278, 125}));
  EXPECT_EQ(at_96.startup_toggle, (Box{16, 105, 208, 126}));

  for (const int dpi : DPIS) {
    SCOPED_TRACE(dpi);
    const auto px = [dpi](int pixels) { return scale(pixels, dpi); };
    const PlaqueLayout layout = layout_plaque(dpi, measured(dpi));
    EXPECT_EQ(layout.size, (Extent{px(PLAQUE_GEOMETRY.size.width), px(PLAQUE_GEOMETRY.size.height)}));
    for (const Box& box : {layout.name, layout.role, layout.power_buttons[SHUTDOWN], layout.power_buttons[RESTART],
                           layout.settings, layout.startup_toggle}) {
      EXPECT_TRUE(inside(box, layout.size));
    }
    EXPECT_LE(layout.name.bottom, layout.role.top);
    EXPECT_LT(layout.role.bottom, layout.power_buttons[SHUTDOWN].top);
    EXPECT_LT(layout.power_buttons[SHUTDOWN].bottom, layout.startup_toggle.top);
    EXPECT_EQ(layout.power_buttons[RESTART].left - layout.power_buttons[SHUTDOWN].right, 2 * px(2));
    EXPECT_EQ(layout.startup_toggle.right + px(8), layout.settings.left);
    EXPECT_EQ(layout.settings.right, layout.panel.right);
    EXPECT_EQ(layout.name.left, layout.panel.left);
    EXPECT_EQ(layout.settings.height(), px(19));
  }
}

TEST(PlaqueLayout, WithoutPowerButtonsThePlaqueClosesUpTheirRow) {
  PlaqueMeasures without_buttons = measured(96);
  without_buttons.has_power_buttons = false;
  const PlaqueLayout at_96 = layout_plaque(96, without_buttons);
  EXPECT_EQ(at_96.size, (Extent{292, 154 - 23 - 9}));
  EXPECT_EQ(at_96.power_buttons[SHUTDOWN], Box{});
  EXPECT_EQ(at_96.power_buttons[RESTART], Box{});
  EXPECT_EQ(at_96.startup_toggle, (Box{16, 73, 208, 94}));
  EXPECT_EQ(at_96.settings, (Box{216, 74, 278, 93}));

  for (const auto& [at, with_addresses] : {std::pair{96, false}, std::pair{120, true}, std::pair{144, false},
                                           std::pair{144, true}, std::pair{110, false}}) {
    const int dpi = at;
    const bool address_line = with_addresses;
    SCOPED_TRACE(dpi);
    const auto px = [dpi](int pixels) { return scale(pixels, dpi); };
    const auto plaque = [&](bool power_buttons) {
      PlaqueMeasures measures = measured(dpi);
      measures.power_buttons[RESTART].height = px(22);
      measures.address_line = address_line;
      measures.has_power_buttons = power_buttons;
      return layout_plaque(dpi, measures);
    };
    const PlaqueLayout full = plaque(true), closed = plaque(false);
    const int row = full.startup_toggle.top - closed.startup_toggle.top;
    EXPECT_EQ(row, px(23) + px(9));
    EXPECT_EQ(closed.size, (Extent{full.size.width, full.size.height - row}));
    // Name, role and the top stay; the option row keeps the space under it to the panel's edge.
    EXPECT_EQ(closed.name, full.name);
    EXPECT_EQ(closed.role, full.role);
    EXPECT_EQ(closed.top_line, full.top_line);
    EXPECT_EQ(closed.addresses, full.addresses);
    EXPECT_EQ(closed.startup_toggle.top, (address_line ? closed.addresses : closed.role).bottom + px(14));
    EXPECT_EQ(closed.panel.bottom - closed.startup_toggle.bottom, full.panel.bottom - full.startup_toggle.bottom);
    EXPECT_EQ(closed.settings.right, closed.panel.right);
    // The outlines rise at the bottom with their corners cut as before.
    for (std::size_t i = 0; i < 8; ++i) {
      const bool lower = i >= 3 && i <= 6;
      EXPECT_EQ(closed.outer[i], (Point{full.outer[i].x, full.outer[i].y - (lower ? row : 0)})) << i;
      EXPECT_EQ(closed.inner[i], (Point{full.inner[i].x, full.inner[i].y - (lower ? row : 0)})) << i;
    }
    EXPECT_LT(closed.panel.bottom, closed.inner[4].y);
    EXPECT_LT(closed.outer[4].y, closed.size.height);
    for (const Box& box : {closed.name, closed.role, closed.startup_toggle, closed.settings, closed.panel}) {
      EXPECT_TRUE(inside(box, closed.size));
    }
  }
}

TEST(PlaqueLayout, TheAddressLineGoesUnderTheRoleAndTheRestMovesDown) {
  for (const int dpi : DPIS) {
    SCOPED_TRACE(dpi);
    const auto px = [dpi](int pixels) { return scale(pixels, dpi); };
    const auto lay_out = [&](bool address_line) {
      PlaqueMeasures measures = measured(dpi);
      measures.address_line = address_line;
      return layout_plaque(dpi, measures);
    };
    const PlaqueLayout without = lay_out(false), with = lay_out(true);
    EXPECT_EQ(without.addresses, Box{});
    EXPECT_EQ(with.size, (Extent{px(292), px(154 + 16)}));
    EXPECT_EQ(with.size, plaque_size(dpi, 1));
    EXPECT_EQ(with.name, without.name);
    EXPECT_EQ(with.role, without.role);
    EXPECT_EQ(with.addresses, (Box{px(14), without.role.bottom, px(278), without.role.bottom + px(16)}));
    const int down = with.addresses.height();
    for (const auto& [moved, before] : {std::pair{with.power_buttons[SHUTDOWN], without.power_buttons[SHUTDOWN]},
                                        {with.power_buttons[RESTART], without.power_buttons[RESTART]},
                                        {with.startup_toggle, without.startup_toggle},
                                        {with.settings, without.settings}}) {
      EXPECT_EQ(moved, (Box{before.left, before.top + down, before.right, before.bottom + down}));
      EXPECT_TRUE(inside(moved, with.size));
    }
  }
}

TEST(PlaqueLayout, TheMachineStateLineGoesUnderTheAddressesOrTheRole) {
  for (const int dpi : DPIS) {
    SCOPED_TRACE(dpi);
    const auto px = [dpi](int pixels) { return scale(pixels, dpi); };
    const auto lay_out = [&](bool address_line, bool state_line, bool power_buttons = true) {
      PlaqueMeasures measures = measured(dpi);
      measures.address_line = address_line;
      measures.state_line = state_line;
      measures.has_power_buttons = power_buttons;
      return layout_plaque(dpi, measures);
    };
    const PlaqueLayout plain = lay_out(false, false), state = lay_out(false, true), both = lay_out(true, true);
    EXPECT_EQ(plain.machine_state, Box{});
    EXPECT_EQ(state.machine_state, (Box{px(14), plain.role.bottom, px(278), plain.role.bottom + px(16)}));
    EXPECT_EQ(state.size, plaque_size(dpi, 1));
    EXPECT_EQ(both.machine_state, (Box{px(14), both.addresses.bottom, px(278), both.addresses.bottom + px(16)}));
    EXPECT_EQ(both.size, plaque_size(dpi, 2));
    EXPECT_EQ(both.size, (Extent{px(292), px(154 + 32)}));
    EXPECT_EQ(both.settings.top, plain.settings.top + state.machine_state.height() + both.addresses.height());
    for (const Box& box :
         {both.power_buttons[SHUTDOWN], both.power_buttons[RESTART], both.startup_toggle, both.settings}) {
      EXPECT_TRUE(inside(box, both.size));
      EXPECT_GE(box.top, both.machine_state.bottom);
    }
    // Without power buttons the plaque closes up under the line as well.
    const PlaqueLayout closed = lay_out(true, true, false);
    EXPECT_EQ(closed.machine_state, both.machine_state);
    EXPECT_GE(closed.startup_toggle.top, closed.machine_state.bottom);
    EXPECT_TRUE(inside(closed.settings, closed.size));
  }
}

TEST(WarningLayout, SizesThePanelToItsWidestRowAndCentresTheTexts) {
  WarningMeasures measures;
  measures.lines = {{200, 22}, {80, 28}, {70, 16}, {140, 19}};
  measures.count = {150, 40};
  measures.abort = {130, 23};
  measures.confirm = {160, 23};
  const WarningLayout at_96 = layout_warning(96, measures);
  EXPECT_EQ(at_96.size, (Extent{320, 204}));
  EXPECT_EQ(at_96.lines[0], (Box{17, 6, 303, 28}));
  EXPECT_EQ(at_96.lines[3], (Box{17, 90, 303, 109}));
  EXPECT_EQ(at_96.count, (Box{3, 112, 317, 168}));
  EXPECT_EQ(at_96.abort, (Box{13, 168, 143, 191}));
  EXPECT_EQ(at_96.confirm, (Box{147, 168, 307, 191}));
  EXPECT_FALSE(at_96.failure || at_96.prompt || at_96.entry);
  EXPECT_EQ(wrapped_text_box({17, 6, 303, 28}, 96), (Box{17, 6, 303, 28}));
  EXPECT_EQ(wrapped_text_box({17, 6, 417, 28}, 96), (Box{67, 6, 367, 28}));
  EXPECT_EQ(wrapped_text_box({17, 6, 418, 28}, 96), (Box{67, 6, 368, 28}));

  // A note, the failure in the count's place, and the typed-name prompt over its entry.
  WarningMeasures more = measures;
  more.lines.push_back({260, 16});
  more.failure = Extent{250, 38};
  more.prompt = Extent{180, 19};
  more.entry_text_height = 18;
  const WarningLayout with_more = layout_warning(96, more);
  EXPECT_EQ(with_more.lines[4], (Box{17, 115, 303, 131}));
  EXPECT_EQ(with_more.count, Box{});
  EXPECT_EQ(with_more.failure, (Box{17, 142, 303, 180}));
  EXPECT_EQ(with_more.prompt, (Box{17, 191, 303, 210}));
  EXPECT_EQ(with_more.entry, (Box{17, 213, 303, 239}));
  EXPECT_EQ(with_more.abort, (Box{13, 247, 143, 270}));
  EXPECT_EQ(with_more.size, (Extent{320, 283}));

  for (const int dpi : DPIS) {
    SCOPED_TRACE(dpi);
    const auto px = [dpi](int pixels) { return scale(pixels, dpi); };
    WarningMeasures scaled;
    for (const Extent& line : more.lines) scaled.lines.push_back({px(line.width), px(line.height)});
    // A count wider than the wrap width widens the panel; the lines stay wrapped and centred.
    scaled.count = {px(400), px(40)};
    scaled.abort = {px(130), px(23)};
    scaled.confirm = {px(160), px(23)};
    const WarningLayout layout = layout_warning(dpi, scaled);
    EXPECT_EQ(layout.size.width, px(400) + 2 * px(14) + 2 * px(3));
    for (const Box& band : layout.lines) {
      EXPECT_EQ(band.width(), layout.size.width - 2 * px(3) - 2 * px(14));
      const Box drawn = wrapped_text_box(band, dpi);
      EXPECT_TRUE(inside(drawn, layout.size));
      EXPECT_EQ(drawn.top, band.top);
      EXPECT_LE(drawn.width(), px(WARNING_WRAP_WIDTH) + 1);
      EXPECT_LE(std::abs(drawn.left - (layout.size.width - drawn.right)), 1);
    }
    for (std::size_t i = 1; i < layout.lines.size(); ++i) EXPECT_LT(layout.lines[i - 1].bottom, layout.lines[i].top);
    EXPECT_LE(layout.lines.back().bottom, layout.count.top);
    EXPECT_EQ(layout.abort.top, layout.count.bottom);
    EXPECT_EQ(layout.abort.left, px(3) + px(8) + px(2));
    EXPECT_EQ(layout.confirm.right, layout.size.width - px(3) - px(8) - px(2));
    EXPECT_EQ(layout.size.height, layout.abort.bottom + px(10) + px(3));
  }
}

TEST(SettingsLayout, ValuesAndNotesStartWithTheEntriesTextAndANoteStandsRightUnderItsField) {
  for (const int dpi : DPIS) {
    SCOPED_TRACE(dpi);
    const auto px = [dpi](int pixels) { return scale(pixels, dpi); };
    SettingsMeasures measures{px(16), px(150), {px(40), px(160), px(120), px(200), px(80)}, 2, false,
                              {px(60), px(25)}, {px(48), px(25)}, std::nullopt};
    measures.controls = {SettingsControl::value, SettingsControl::value, SettingsControl::note, SettingsControl::entry,
                         SettingsControl::entry};
    measures.entry_text_inset = px(3);
    const SettingsLayout layout = layout_settings(dpi, measures);
    const Box& column = layout.rows[3].control;  // an entry fills the column
    for (const int row : {0, 1, 2}) {
      EXPECT_EQ(layout.rows[row].control.left, column.left + px(3));
      EXPECT_EQ(layout.rows[row].control.right, column.right);
    }
    // The note under the value of row 1: nearer to it than to the row after it.
    const Box& field = layout.rows[1].control;
    const Box& under = layout.rows[2].control;
    const Box& next = layout.rows[3].control;
    EXPECT_GE(under.top, field.bottom);
    EXPECT_LT(under.top - field.bottom, next.top - under.bottom);
    EXPECT_EQ(next.top - under.bottom, layout.rows[4].control.top - next.bottom);
  }
}

TEST(SettingsLayout, PutsLabelsAndControlsInTwoColumnsAndTheButtonsBottomRight) {
  SettingsMeasures measures{16, 150, {40, 40, 160, 200, 80}, 2, false, {60, 25}, {48, 25}, std::nullopt};
  const SettingsLayout at_96 = layout_settings(96, measures);
  EXPECT_EQ(at_96.client, (Extent{390, 243}));
  EXPECT_EQ(at_96.rows[0].label, (Box{14, 15, 164, 35}));
  EXPECT_EQ(at_96.rows[0].control, (Box{176, 15, 376, 35}));
  EXPECT_EQ(at_96.rows[4].control, (Box{176, 119, 376, 139}));
  EXPECT_EQ(at_96.check_boxes[1], (Box{14, 171, 376, 191}));
  EXPECT_EQ(at_96.save, (Box{328, 206, 376, 231}));
  EXPECT_EQ(at_96.cancel, (Box{262, 206, 322, 231}));
  EXPECT_EQ(entry_width(96, 22, 7), 160);
  EXPECT_FALSE(at_96.check_box_note);
  EXPECT_FALSE(at_96.write_failure);
  measures.check_box_note = true;
  const SettingsLayout with_note = layout_settings(96, measures);
  EXPECT_EQ(with_note.check_box_note, (Box{32, 191, 376, 211}));
  EXPECT_EQ(with_note.save, (Box{328, 226, 376, 251}));
  measures.write_failure_height = 15;
  const SettingsLayout with_failure = layout_settings(96, measures);
  EXPECT_EQ(with_failure.save, with_note.save);
  EXPECT_EQ(with_failure.write_failure, (Box{14, 257, 376, 276}));
  EXPECT_EQ(with_failure.client, (Extent{390, 288}));

  for (const int dpi : DPIS) {
    SCOPED_TRACE(dpi);
    const auto px = [dpi](int pixels) { return scale(pixels, dpi); };
    const std::vector<int> widths = {px(40), entry_width(dpi, 22, px(7)), entry_width(dpi, 30, px(7))};
    const SettingsLayout layout = layout_settings(
        dpi, {px(16), px(150), widths, 2, false, {px(60), px(25)}, {px(48), px(25)}, std::nullopt});
    ASSERT_EQ(layout.rows.size(), 3u);
    ASSERT_EQ(layout.check_boxes.size(), 2u);
    const int right = layout.rows[0].control.right;
    EXPECT_EQ(right, px(14) + px(150) + px(12) + entry_width(dpi, 30, px(7)));
    EXPECT_EQ(layout.client.width, right + px(14));
    int bottom = 0;
    for (const auto& row : layout.rows) {
      EXPECT_EQ(row.label.top, row.control.top);
      EXPECT_EQ(row.control.right, right);
      EXPECT_LT(row.label.right, row.control.left);
      EXPECT_GT(row.label.top, bottom);
      bottom = row.label.bottom;
    }
    for (const Box& box : layout.check_boxes) {
      EXPECT_GT(box.top, bottom);
      EXPECT_EQ(box.right, right);
      bottom = box.bottom;
    }
    EXPECT_EQ(layout.save.right, right);
    EXPECT_EQ(layout.save.left - layout.cancel.right, px(6));
    EXPECT_GT(layout.save.top, bottom);
    EXPECT_EQ(layout.client.height, layout.save.bottom + px(12));
  }
}

}  // namespace
}  // namespace marquell
