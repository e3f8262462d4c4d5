/*
 * Runs the illustrated training course: a fixed list of pages grouped into lessons, timed by ticks
 * and drawn over small hand-made maps. Training::tick and selectStep move step and stepTicks, and
 * draw derives the picture from those two. The first three lessons lay icons, callouts or
 * buildings over a still map. The next three restage a little battle on each draw, placing
 * entities, selection and pointer for the current tick, so no simulation runs and jumping between
 * pages needs no undo. builtLesson records which map the shared game holds, and it has to match
 * the step's lesson before anything is staged.
 */
#include "ui/training.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "app/app.h"
#include "app/hit_rects.h"
#include "render/graphics.h"
#include "render/unit_sprites.h"
#include "ui/widgets.h"

namespace zerl {

namespace {

// First step of each lesson, by LessonKind.
constexpr std::array<int, 7> lessonStarts = {0, 6, 21, 37, 47, 56, 67};

// Ticks a page stays up before Training::tick turns it. The staged scenes are scripted against the
// 160 of a text page: two production countdowns reach zero exactly there, so a new length means
// retiming them.
constexpr int titlePageTicks = 84;
constexpr int textPageTicks = 160;

// First of six consecutive terrain codes, 145..150, that buildWorld cycles through.
constexpr uint8_t barchanTerrain = 145;
constexpr uint8_t thickSpiceField = 207;
constexpr uint8_t rockTerrain = 143;

}  // namespace

// Walks up while the next lesson has already begun: step 20 stays in lesson 1 because 20 < 21, and
// step 21 moves on to lesson 2. A negative step gives lesson 0 and a step past the table gives the
// last lesson. The size test comes first, so the lookup of lesson + 1 stays inside the table.
LessonKind lessonOfStep(int step) {
    int lesson = 0;
    while (lesson + 1 < static_cast<int>(lessonStarts.size()) && step >= lessonStarts[static_cast<size_t>(lesson + 1)])
        ++lesson;
    return static_cast<LessonKind>(lesson);
}

// Subtracting this from the step gives the page number k that the drawing code works with; k = 0
// is the lesson's title page.
int firstStepOfLesson(LessonKind lesson) { return lessonStarts[static_cast<size_t>(lesson)]; }

// An empty text marks a title page, which is why the first character is enough to tell the two
// lengths apart.
int pageTicks(int step) { return *tutorialStep(step).text == 0 ? titlePageTicks : textPageTicks; }

// No map is built here. buildWorld runs later, from selectStep, reset, tick or draw, once
// builtLesson differs from the lesson wanted.
Training::Training(const CampaignData* campaign) : game(campaign) {}

// Jumps to a page and restarts its clock. A step past the end returns false and changes nothing,
// so the caller can tell that the course is over; a negative one lands on page 0. The pause flag
// is left as it was.
bool Training::selectStep(int newStep) {
    if (newStep >= tutorialStepCount) return false;
    step = std::max(newStep, 0);
    stepTicks = 0;
    // The map depends on the lesson alone, so moving within a lesson keeps it.
    if (lessonOfStep(step) != builtLesson) buildWorld(lessonOfStep(step));
    return true;
}

void Training::reset() {
    paused = false;
    step = 0;
    stepTicks = 0;
    if (builtLesson != TerrainLesson) buildWorld(TerrainLesson);
}

// Advances one tick and returns false once the last page's time is up, and again on later calls,
// as the step then stays put. While paused it reports true without counting. Only counters move
// here; the game's rules are not run.
bool Training::tick() {
    if (paused) return true;
    ++game.tick;
    ++stepTicks;
    if (stepTicks < pageTicks(step)) return true;
    // Tested before the increment, so step never leaves 0..tutorialStepCount - 1.
    if (step == tutorialStepCount - 1) return false;
    ++step;
    stepTicks = 0;
    if (lessonOfStep(step) != builtLesson) buildWorld(lessonOfStep(step));
    return true;
}

// Replaces the shared game's map with the lesson's terrain. The per-cell lists are refilled to the
// full n * n size before set writes into them, and the whole map is revealed and explored so that
// no fog covers the demonstration. Old entities and the selection go first, since they belong to
// the previous lesson.
void Training::buildWorld(LessonKind lesson) {
    builtLesson = lesson;
    constexpr int n = trainingMapSize;
    constexpr size_t cells = static_cast<size_t>(n * n);
    game.mapSize = n;
    game.playerHouse = Calverin;
    game.reveal = true;
    game.clearBattlefield();
    game.selected = -1;
    game.terrain.assign(cells, sandTerrain);
    game.marks.assign(cells, CellMark{});
    game.explored.assign(cells, 1);
    game.spice.assign(cells, 0);
    // Cells are stored row by row. Column 0 lies left of the visible picture, so a page that names
    // screen column 12 means map column 13 here.
    const auto set = [this](int x, int y, uint8_t code) { game.terrain[static_cast<size_t>(y * n + x)] = code; };
    // Columns first..last of a row.
    const auto run = [&set](int y, int first, int last, uint8_t code) {
        // Both ends are included, so first == last sets a single cell.
        for (int x = first; x <= last; ++x) set(x, y, code);
    };
    switch (lesson) {
        case TerrainLesson:
        case UnitsLesson: {
            for (int r = 0; r <= 2; ++r) {
                // Dunes fill columns 1..12 in row 0, 1..11 in row 1 and 1..10 in row 2. The code
                // shifts by three per row so that equal pictures do not stack: column 5 of row 2
                // gets (4 + 6) % 6 = 4, code 149, while the cell above it gets (4 + 3) % 6 = 1,
                // code 146.
                for (int c = 1; c - 1 < 12 - r; ++c) set(c, r, static_cast<uint8_t>(barchanTerrain + ((c - 1) + 3 * r) % 6));
            }
            constexpr std::array<int, 6> wedge = {4, 5, 6, 5, 4, 3};  // last column of rows 4..9
            // Row 4 is filled in columns 1..4 and row 6 in 1..6, after which the edge draws back
            // to column 3 in row 9.
            for (int r = 0; r < 6; ++r) run(4 + r, 1, wedge[static_cast<size_t>(r)], thickSpiceField);
            for (int r = 3; r <= 9; ++r) run(r, 12, 16, rockTerrain);
            set(13, 6, 161);
            set(14, 6, 162);
            break;
        }
        case BuildingsLesson:
            for (int r = 0; r <= 9; ++r) run(r, 1, 16, rockTerrain);
            break;
        case ConstructionLesson:
            for (int r = 0; r <= 6; ++r) run(r, 3, 12, rockTerrain);
            break;
        case HarvestingLesson: {
            for (int r = 0; r <= 4; ++r) run(r, 1, 7, rockTerrain);
            constexpr std::array<int, 5> field = {15, 14, 13, 12, 11};  // first column of rows 0..4
            // The edge moves one column left per row, from 15 in row 0 to 11 in row 4; the block
            // below carries on from column 10.
            for (int r = 0; r < 5; ++r) run(r, field[static_cast<size_t>(r)], 16, thickSpiceField);
            for (int r = 5; r <= 9; ++r) run(r, 10, 16, thickSpiceField);
            break;
        }
        case AttackDefenceLesson:
            for (int r = 0; r <= 3; ++r) run(r, 1, 16, rockTerrain);
            break;
        case CompletedLesson:
            break;
    }
}


namespace {

// The pages in order; each lesson opens with its title page.
constexpr std::array<TutorialStep, tutorialStepCount> steps = {{
    {TerrainLesson, 0, "ТИПЫ МЕСТНОСТИ", "", -1, 0, 0, 0},
    {TerrainLesson, 0, "ПЕСОК", "По песку проходят войска и техника. Строить здесь нельзя.", -1, 8, 4, 0},
    {TerrainLesson, 0, "СПАЙС", "Харвестер собирает спайс. Бугорок с трещиной скрывает залежь. Выстрелите в него издалека. При наезде машина погибнет.", -1, 2, 6, 0},
    {TerrainLesson, 0, "БАРХАНЫ", "В дюнах техника движется медленнее. Для быстрого перехода выбирайте ровный путь.", -1, 5, 2, 0},
    {TerrainLesson, 0, "СКАЛЫ", "Стройте на скалах рядом со своей базой. Подготовьте площадку из бетонных плит.", -1, 13, 4, 0},
    {TerrainLesson, 0, "ВАЛУНЫ", "Пехота может пройти между камнями. Технике придётся искать обход.", -1, 12, 6, 0},
    {UnitsLesson, 0, "ВОЙСКА И ТЕХНИКА", "", -1, 0, 0, 0},
    {UnitsLesson, 0, "ХАРВЕСТЕР", "Собирает спайс и отвозит его на завод. Берегите харвестеры — они приносят доход.", 16, 0, 0, 0},
    {UnitsLesson, 0, "УСБ", "Выберите машину и ещё раз нажмите на её клетку. Для новой базы нужна свободная скала 2×2.", 17, 0, 0, 0},
    {UnitsLesson, 0, "ПЕХОТА", "Пехота захватывает ослабленные здания. Дождитесь, пока останется меньше четверти прочности, и прикажите бойцам войти.", 4, 0, 0, 0},
    {UnitsLesson, 0, "НАЁМНИК", "Стреляет дальше обычного солдата. Держите его за бронетехникой.", 5, 0, 0, 0},
    {UnitsLesson, 0, "МОТОЦИКЛ", "Быстрая разведывательная машина со слабой бронёй.", 13, 0, 0, 0},
    {UnitsLesson, 0, "ДЖИП", "Подходит для разведки и быстрых атак. В открытом бою уступает танкам.", 15, 0, 0, 0},
    {UnitsLesson, 0, "ЗЕНИТКА", "Выпускает ракеты с большой дистанции. Прикрывайте её от ближних атак.", 7, 0, 0, 0},
    {UnitsLesson, 0, "ТАНК", "Сочетает среднюю броню и мощную пушку. Подходит для защиты базы.", 9, 0, 0, 0},
    {UnitsLesson, 0, "ТЯЖЁЛЫЙ ТАНК", "Бронированная машина с двумя орудиями. Движется медленнее обычного танка.", 10, 0, 0, 0},
    {UnitsLesson, 0, "ТРАНСПОРТ", "Перевозит технику по воздуху, если путь к заводу или выход с него перекрыт.", 0, 0, 0, 0},
    {UnitsLesson, 0, "ПТИЦЕЛЁТ", "Боевой самолёт. Атакует с воздуха и не зависит от рельефа.", 1, 0, 0, 0},
    {UnitsLesson, 0, "УЛЬТРАТАНК", "Оружие Калверинов. Атакует звуковой волной с большой дистанции.", 12, 0, 0, 0},
    {UnitsLesson, 0, "КОПЬЁ РОКА", "Выберите заряженный дворец Морватенов, нажмите «Копьё рока» и укажите цель. ПКМ отменяет прицеливание.", 18, 0, 0, 0},
    {UnitsLesson, 0, "ДЕВАСТАТОР", "Повторный щелчок по выбранному танку запускает самоподрыв. Отведите союзников.", 11, 0, 0, 0},
    {BuildingsLesson, 0, "ЗДАНИЯ И ОБОРОНА", "", -1, 0, 0, 0},
    {BuildingsLesson, 0, "ПЛИТА", "Бетон ляжет только на зелёные клетки. Покройте всю площадку, чтобы здание сразу получило полную прочность.", 1, 3, 0, 0},
    {BuildingsLesson, 0, "ГЛАВНАЯ БАЗА", "Здесь заказывают постройки. Оставляйте место для расширения базы.", 8, 0, 0, 0},
    {BuildingsLesson, 0, "ЭЛЕКТРОСТАНЦИЯ", "Снабжает базу энергией. Повреждённая станция вырабатывает меньше электричества.", 9, 2, 0, 0},
    {BuildingsLesson, 0, "РАДАР", "При достаточном питании показывает разведанную территорию и отряды на мини-карте.", 18, 4, 0, 0},
    {BuildingsLesson, 0, "БАРАКИ", "Здесь можно нанять солдат и отряды пехоты.", 10, 6, 0, 0},
    {BuildingsLesson, 0, "ЗАВОД", "Принимает спайс от харвестеров и превращает его в кредиты.", 12, 1, 2, 0},
    {BuildingsLesson, 0, "СКЛАДЫ", "Каждое хранилище добавляет 1000 кредитов к вместимости базы. Чтобы собрать 2700, постройте завод и два хранилища.", 17, 5, 2, 0},
    {BuildingsLesson, 0, "ФАБРИКА", "Здесь производят технику. Доступные модели зависят от Дома и миссии.", 3, 1, 0, 0},
    {BuildingsLesson, 0, "МАСТЕРСКАЯ", "Для ремонта выберите повреждённую машину и щёлкните по мастерской.", 13, 4, 0, 0},
    {BuildingsLesson, 0, "АВИАЦИЯ", "Здесь строят транспортные самолёты и птицелёты.", 5, 3, 2, 0},
    {BuildingsLesson, 0, "БАШНЯ", "Автоматически открывает огонь по врагам в пределах досягаемости.", 15, 1, 2, 0},
    {BuildingsLesson, 0, "РАКЕТНАЯ БАШНЯ", "Выпускает ракеты и поражает цели дальше обычной башни.", 16, 6, 2, 0},
    {BuildingsLesson, 0, "АЭРОПОРТ", "Заказывайте технику у торговцев. Запас указан на карточке. Цены меняются, товары пополняются.", 11, 1, 0, 0},
    {BuildingsLesson, 0, "ДВОРЕЦ", "Когда мигает OK, выберите дворец и нажмите R. Морватены запускают ракету, Калверины вызывают содринов, Ильвексы посылают лазутчика.", 2, 4, 0, 0},
    {BuildingsLesson, 0, "БЕТОННАЯ СТЕНА", "Перекрывает путь наземным войскам. Соседние секции соединяются автоматически.", 14, 0, 2, 0},
    {ConstructionLesson, 0, "СТРОИТЕЛЬСТВО", "", -1, 0, 0, 0},
    {ConstructionLesson, 0, "ВЫБОР БАЗЫ", "Наведите указатель на главную базу и нажмите левую кнопку мыши (ЛКМ).", -1, 0, 0, 0},
    {ConstructionLesson, 0, "МЕНЮ СТРОИТЕЛЬСТВА", "Нажмите ЛКМ на выбранной базе ещё раз, чтобы открыть меню.", -1, 0, 0, 0},
    {ConstructionLesson, 0, "ВЫБОР ЗДАНИЯ", "Наведите указатель на радар. Справа появятся его цена и характеристики.", -1, 0, 0, 0},
    {ConstructionLesson, 0, "ЗАКАЗ", "Нажмите ЛКМ на изображении радара. Кредиты списываются по мере строительства.", -1, 0, 0, 0},
    {ConstructionLesson, 0, "ВЫБОР ПЛОЩАДКИ", "Когда радар будет готов, наведите его на плиты. Красным отмечено занятое место, зелёным — свободное.", -1, 0, 0, 0},
    {ConstructionLesson, 0, "УСТАНОВКА", "Нажмите ЛКМ на зелёной площадке. База останется выбранной после установки.", -1, 0, 0, 0},
    {ConstructionLesson, 0, "ПОВТОР ЗАКАЗА", "Пока база выбрана, нажмите правую кнопку мыши (ПКМ). Она повторит последний заказ. Так же работает фабрика.", -1, 0, 0, 0},
    {ConstructionLesson, 0, "ОТЛОЖИТЬ УСТАНОВКУ", "Выберите танк левой кнопкой. Готовый радар останется на базе с отметкой «OK». Отложить установку можно и ПКМ.", -1, 0, 0, 0},
    {ConstructionLesson, 0, "ВЕРНУТЬСЯ К СТРОЙКЕ", "Нажмите ЛКМ на базе с отметкой «OK», чтобы снова выбрать место для радара.", -1, 0, 0, 0},
    {HarvestingLesson, 0, "ДОБЫЧА СПАЙСА", "", -1, 0, 0, 0},
    {HarvestingLesson, 0, "ПОИСК ХАРВЕСТЕРА", "Наведите указатель на харвестер. Справа видны его изображение и прочность.", -1, 0, 0, 0},
    {HarvestingLesson, 0, "ВЫБОР МАШИНЫ", "Щёлкните ЛКМ по харвестеру. У выбранной машины появятся светлые уголки.", -1, 0, 0, 0},
    {HarvestingLesson, 0, "МЕСТОРОЖДЕНИЕ", "Наведите указатель на оранжевый участок песка. Это месторождение спайса.", -1, 0, 0, 0},
    {HarvestingLesson, 0, "ДОБЫЧА", "Нажмите ЛКМ на спайсе. Харвестер поедет к месторождению и начнёт сбор.", -1, 0, 0, 0},
    {HarvestingLesson, 0, "РАЗГРУЗКА", "Полный харвестер сам вернётся на завод. Можно отправить его на разгрузку раньше.", -1, 0, 0, 0},
    {HarvestingLesson, 0, "ВЫБОР ХАРВЕСТЕРА", "Снова нажмите ЛКМ на харвестере с грузом.", -1, 0, 0, 0},
    {HarvestingLesson, 0, "ПЛОЩАДКА ЗАВОДА", "Наведите указатель на свой завод по переработке спайса.", -1, 0, 0, 0},
    {HarvestingLesson, 0, "ДОСТАВКА", "Щёлкните ЛКМ по заводу. Харвестер заедет на площадку и начнёт разгрузку.", -1, 0, 0, 0},
    {AttackDefenceLesson, 0, "АТАКА И ОБОРОНА", "", -1, 0, 0, 0},
    {AttackDefenceLesson, 0, "ВЫБОР ЦЕЛИ", "Наведите указатель на свой тяжёлый танк. Синие машины принадлежат вам.", -1, 0, 0, 0},
    {AttackDefenceLesson, 0, "ВЫБОР ТАНКА", "Нажмите ЛКМ на танке. Квадратная рамка сменится круглым прицелом.", -1, 0, 0, 0},
    {AttackDefenceLesson, 0, "ПРОТИВНИК", "Наведите указатель на вражеский джип.", -1, 0, 0, 0},
    {AttackDefenceLesson, 0, "АТАКА", "Нажмите ЛКМ на противника. Цель трижды мигнёт, а танк откроет огонь.", -1, 0, 0, 0},
    {AttackDefenceLesson, 0, "ПЕРЕМЕЩЕНИЕ", "Вы можете отправить танк на другую позицию, даже если он уже ведёт бой.", -1, 0, 0, 0},
    {AttackDefenceLesson, 0, "НОВЫЙ ПРИКАЗ", "Верните указатель к танку.", -1, 0, 0, 0},
    {AttackDefenceLesson, 0, "ВЫБОР ТАНКА", "Снова выберите танк левой кнопкой мыши.", -1, 0, 0, 0},
    {AttackDefenceLesson, 0, "ПУНКТ НАЗНАЧЕНИЯ", "Наведите указатель на свободную клетку.", -1, 0, 0, 0},
    {AttackDefenceLesson, 0, "ДВИЖЕНИЕ", "Нажмите ЛКМ, чтобы отправить танк на указанную клетку.", -1, 0, 0, 0},
    {AttackDefenceLesson, 0, "ОБОРОНА ПОЗИЦИИ", "Танк сам стреляет по врагам поблизости. Для обороны без погони выберите его и нажмите «Держать» или R.", -1, 0, 0, 0},
    {CompletedLesson, 0, "ОБУЧЕНИЕ ЗАВЕРШЕНО", "", -1, 0, 0, 0},
}};

}  // namespace

// Clamping makes any step number valid to look up, so callers may pass one past either end and get
// the nearest page.
const TutorialStep& tutorialStep(int step) { return steps[static_cast<size_t>(std::clamp(step, 0, tutorialStepCount - 1))]; }

namespace {

constexpr uint32_t calloutLight = 0xFFFBD9;
constexpr uint32_t calloutShadow = 0x0C0F1B;
constexpr int radarItem = 45;

// Console pages of the Construction lesson: the text box moves to the top.
bool constructionConsoleOpen(int k, int t) { return (k == 2 && t > 69) || k == 3 || (k == 4 && t < 54); }

// Eases a fraction in 0..1 with no speed at either end: 0.25 gives 0.156 and 0.5 gives 0.5.
// Outside that range the curve turns back, so callers clamp first.
float smoothstep(float u) { return u * u * (3 - 2 * u); }

// Builds a pointer path whose times are ticks of the page. A click of -1 means that no button is
// pressed. The pointer sets off after 6 ticks, so it arrives at 6 + span, and a click should not
// come earlier.
DemoPointer move(SDL_FPoint from, SDL_FPoint to, int span, int click = -1, bool right = false) {
    DemoPointer p;
    p.shown = true;
    p.from = from;
    p.to = to;
    p.span = span;
    p.clickTick = click;
    p.rightClick = right;
    return p;
}
// Equal ends make the eased path stand still, so span has no visible effect here.
DemoPointer still(SDL_FPoint at, int span, int click = -1) { return move(at, at, span, click); }

// Where the radar sits in the yard's console; the first cell when it is not offered.
SDL_FPoint radarCell(const Game& game, int yard) {
    // The options are asked for afresh because the cell follows the radar's place in the list; the
    // staged base must therefore exist and the caches must have been invalidated.
    const std::vector<ItemId> options = game.buildOptions(yard);
    const auto found = std::find(options.begin(), options.end(), radarItem);
    return consoleCellCentre(found == options.end() ? 0 : static_cast<int>(found - options.begin()));
}

// Direction as 0..255, with 0 pointing up the map and values growing clockwise. The row difference
// is reversed because y grows downwards.
int facingTowards(const Entity& unit, int x, int y) {
    const double angle = std::atan2(static_cast<double>(x - unit.x), static_cast<double>(unit.y - y));
    // 40.7437 is 256 / (2 * pi). Adding 256 before the cast keeps the value positive, so the
    // remainder cannot be negative. From (9, 4) to (6, 2) the angle is about -0.983, which gives
    // -40.04 + 256 and then 215.
    return (static_cast<int>(angle * 40.7437 + 256)) % 256;
}

}  // namespace

// Works out the frame around a target and where the arrow's tail starts, without drawing. cy and h
// are the target's centre and height; the frame stands 4 outside it. pulse in 0..1 pushes the tail
// from 29 to 37 away from the frame.
CalloutShape calloutShape(float cy, float h, bool terrainLesson, float pulse) {
    CalloutShape shape;
    shape.framed = terrainLesson;
    shape.top = cy - h / 2 - 4;
    shape.height = h + 8;
    // The arrow goes above in the terrain lesson unless the frame is too near the top edge. A cell
    // in row 2 has cy 200 and h 77, so top is 157.5 and the arrow stays above; in row 0 top would
    // be -2.5 and it flips below.
    shape.arrowBelow = !terrainLesson || shape.top < 45;
    shape.base = shape.arrowBelow ? shape.top + shape.height + 29 + 8 * pulse : shape.top - 29 - 8 * pulse;
    return shape;
}

// The script of pointer movements by page k. Each page should begin where the previous one ended,
// or the pointer visibly jumps. The points must also fall on the cells where stageLessonScene puts
// its entities, so the two are changed together. Title pages and lessons without a script return a
// hidden pointer.
DemoPointer demoPointer(LessonKind lesson, int k) {
    switch (lesson) {
        case ConstructionLesson:
            switch (k) {
                case 1: return move({920, 124}, {375, 206}, 81, 93);
                // From here the pointer rests on the yard; the click at 70 is also when
                // constructionConsoleOpen starts to report true.
                case 2: return still({375, 206}, 58, 70);
                case 3: return move({375, 206}, {-1, -1}, 114);  // to the radar's console cell
                // (-1, -1) is a placeholder that stageLessonScene overwrites once the yard's
                // options are known.
                case 4: return still({-1, -1}, 42, 54);
                case 5: return move({363, 188}, {363, 357}, 114);
                case 6: return still({363, 357}, 41, 53);
                case 7: return move({363, 357}, {656, 415}, 74, 86, true);
                case 8: return move({657, 415}, {839, 279}, 65, 77);
                case 9: {
                    DemoPointer p = move({839, 279}, {364, 203}, 63, 75);
                    // After the click at 75 has picked up the waiting radar, the pointer slides
                    // 160 right and down between ticks 94 and 139, from the yard to the cells
                    // beside the site.
                    p.driftX = p.driftY = 160;
                    p.driftStart = 94;
                    p.driftEnd = 139;
                    return p;
                }
                default: return {};
            }
        case HarvestingLesson:
            switch (k) {
                case 1: return move({919, 154}, {602, 280}, 114);
                case 2: return still({602, 280}, 1, 48);
                case 3: return move({602, 280}, {842, 432}, 114);
                case 4: return still({842, 432}, 1, 28);
                case 5: return still({842, 432}, 1);
                case 6: return still({842, 432}, 1, 45);
                case 7: return move({842, 432}, {440, 202}, 114);
                case 8: return still({440, 202}, 1, 27);
                default: return {};
            }
        case AttackDefenceLesson:
            // The tank stands at (680, 360), the jeep at (440, 200), the free
            // cell it is sent to at (520, 280).
            switch (k) {
                case 1: return move({919, 154}, {680, 360}, 114);
                case 2: return still({680, 360}, 1, 48);
                case 3: return move({680, 360}, {440, 200}, 114);
                case 4: return still({440, 200}, 1, 28);
                case 5: return still({440, 200}, 1);
                case 6: return move({440, 200}, {680, 360}, 114);
                case 7: return still({680, 360}, 1, 48);
                case 8: return move({680, 360}, {520, 280}, 114);
                case 9: return still({520, 280}, 1, 28);
                case 10: {
                    // Selected by the click, then held on its post by the key.
                    DemoPointer p = still({520, 280}, 1, 20);
                    // The key comes well after the click at 20, because the hold order needs the
                    // tank to be selected first.
                    p.keyTick = 65;
                    return p;
                }
                default: return {};
            }
        default:
            return {};
    }
}

// Position at a tick of the page: an eased path from start to end, then an optional straight drift
// added on top.
SDL_FPoint demoPointerAt(const DemoPointer& pointer, int stepTicks) {
    // The first 6 ticks are a rest at the start. With span 114, tick 63 gives u = 57 / 114 = 0.5,
    // half way. A span below 1 counts as 1 to avoid dividing by zero.
    const float u = std::clamp(static_cast<float>(stepTicks - 6) / static_cast<float>(std::max(pointer.span, 1)), 0.0f, 1.0f);
    const float s = smoothstep(u);
    SDL_FPoint at{pointer.from.x + (pointer.to.x - pointer.from.x) * s, pointer.from.y + (pointer.to.y - pointer.from.y) * s};
    // Equal start and end mean no drift, which also keeps the divisor positive. For 94..139 and a
    // drift of 160, tick 112 adds 160 * 18 / 45 = 64, and from 139 on the full 160 stays.
    if (pointer.driftEnd > pointer.driftStart && stepTicks > pointer.driftStart) {
        const float f = std::min(static_cast<float>(stepTicks - pointer.driftStart) /
                                     static_cast<float>(pointer.driftEnd - pointer.driftStart), 1.0f);
        at.x += pointer.driftX * f;
        at.y += pointer.driftY * f;
    }
    return at;
}

// Turns a screen point into a map cell at 80 units per cell. The added 1 skips the map's hidden
// column 0: (440, 200) is cell (6, 2). floor rather than a plain cast keeps points left of or
// above the picture out of its first cells.
Cell demoCellAt(SDL_FPoint point) {
    return {static_cast<int>(std::floor(point.x / 80)) + 1, static_cast<int>(std::floor(point.y / 80))};
}

// Cells run left to right in rows of three: option 4 is column 1 of row 1, at (388, 277).
SDL_FPoint consoleCellCentre(int i) {
    return {227 + 161 * static_cast<float>(i % 3), 181 + 96 * static_cast<float>(i / 3)};
}

// Inverse of consoleCellCentre. The accepted box is 158 by 94 while centres lie 161 by 96 apart,
// so at most one option matches. A point in the gaps, or over a cell beyond the options offered,
// gives -1.
int consoleCellAt(SDL_FPoint point, int optionCount) {
    for (int i = 0; i < optionCount; ++i) {
        const SDL_FPoint c = consoleCellCentre(i);
        if (std::abs(point.x - c.x) <= 79 && std::abs(point.y - c.y) <= 47) return i;
    }
    return -1;
}

// Puts a unit into the state it would have at stepTicks of a move begun at start. x is a screen
// column, so the map column is x + 1. The unit must still stand on its starting cell, which holds
// because the scene is rebuilt before each call.
void scriptDemoMove(Entity& unit, int x, int y, int duration, int start, int stepTicks) {
    if (stepTicks < start) return;
    // The facing has to be taken before the position is overwritten, as it is measured from the
    // old cell.
    unit.facing = facingTowards(unit, x + 1, y);
    unit.x = unit.destX = x + 1;
    unit.y = unit.destY = y;
    unit.stepTicks = duration;
    // The unit already occupies the target cell, and the countdown tells how much of the step is
    // left. With start 28 and duration 72 it is 72 at tick 28, 36 at tick 64 and 0 from tick 100.
    unit.stepCountdown = std::clamp(start + duration - stepTicks, 0, duration);
}

// Rebuilds the whole scene of page k for the current tick and returns the pointer, hovered cell
// and console state. Nothing carries over from the last call except the terrain, so whatever must
// persist across ticks has to be derived from k and t. builtLesson picks the script, so the map
// must have been built for the same lesson.
LessonScene stageLessonScene(Training& training, int k) {
    Game& game = training.game;
    const int t = training.stepTicks;
    const auto lesson = static_cast<LessonKind>(training.builtLesson);
    game.clearBattlefield();
    game.selected = -1;
    // The offset of 200 keeps moments computed back from the current tick positive; a shot at page
    // tick 35 is stamped 235 on every later call.
    game.tick = t + 200;
    game.mission = 4;
    game.credits = 2500;
    const int house = game.playerHouse;
    const auto add = [&game](int owner, int type, bool structure, int x, int y) {
        return game.createEntity(owner, type, structure, {x, y});
    };

    LessonScene scene;
    scene.pointer = demoPointer(lesson, k);
    // True from the click tick to the end of the page, and false throughout when the page has no
    // click.
    const auto clicked = [&scene, t] { return scene.pointer.clickTick >= 0 && t >= scene.pointer.clickTick; };

    switch (lesson) {
        case ConstructionLesson: {
            const int yard = add(house, ConstructionYard, true, 5, 2);
            add(house, PowerPlant, true, 7, 2);
            for (const Cell c : {Cell{5, 4}, Cell{6, 4}, Cell{5, 5}, Cell{6, 5}}) add(house, Slab, true, c.x, c.y);
            const int tank = add(house, HeavyTank, false, 11, 3);
            // From page 7 on, the radar placed on page 6 stands on its slabs, and the yard
            // remembers it as the item a right click repeats.
            if (k >= 7) {
                add(house, Radar, true, 5, 4);
                game.entities[static_cast<size_t>(yard)].lastItem = radarItem;
            }
            // Needed before buildOptions and placeBuilding, which must see the entities just
            // added.
            game.invalidateCaches();
            // The reference is taken after the last add, since adding may move the entities in
            // memory. For the same reason y is not used again once placeBuilding has run.
            Entity& y = game.entities[static_cast<size_t>(yard)];
            const int total = game.campaign->itemStats(radarItem).buildTime << 8;
            // Gives the yard a radar order with the stated amount left; 0 means ready to be
            // placed.
            const auto produce = [&y, total](int remaining) {
                y.job = ProductionJob{};
                y.job.item = radarItem;
                y.job.total = total;
                y.job.remaining = remaining;
            };
            if (k == 3 || k == 4) {
                const SDL_FPoint cell = radarCell(game, yard);
                if (k == 3) scene.pointer.to = cell;
                if (k == 4) scene.pointer.from = scene.pointer.to = cell;
            }
            // The yard is selected first, and the tank overrides it further down for pages 8 and
            // 9.
            if (k >= 2 || (k == 1 && clicked())) game.selected = yard;
            // Runs from the full total at the click to zero as the page ends: at tick 107 it is 53
            // / 106, half the total. Page 5 then opens with the order ready. Multiplying before
            // dividing keeps the integer result exact enough to move smoothly.
            if (k == 4 && clicked()) produce((160 - t) * total / (160 - 54));
            if (k == 5 || (k == 6 && !clicked()) || k == 8 || k == 9) produce(0);
            if (k == 6 && clicked()) {
                produce(0);
                // game.tick is t + 200, so this is always 253, the tick of the click. Without the
                // correction the building would look newly placed on each draw.
                if (game.placeBuilding({5, 4})) game.entities.back().builtTick = game.tick + 53 - t;
            }
            if (k == 7 && clicked()) produce((160 - t) * total / (160 - 86));
            // Page 8 drops the yard for the tank at the click, and page 9 keeps the tank until its
            // own click returns to the yard.
            if ((k == 8 && clicked()) || (k == 9 && !clicked())) game.selected = tank;
            scene.console = constructionConsoleOpen(k, t);
            break;
        }
        case HarvestingLesson: {
            add(house, ConstructionYard, true, 2, 1);
            const int refinery = add(house, Refinery, true, 4, 1);
            add(house, PowerPlant, true, 2, 3);
            // From page 5 the harvester has reached the field at (11, 5); before that it starts
            // from (8, 3).
            const int harvester = k >= 5 ? add(house, Harvester, false, 11, 5) : add(house, Harvester, false, 8, 3);
            game.invalidateCaches();
            Entity& h = game.entities[static_cast<size_t>(harvester)];
            // Selection lasts from the click on the machine until the order is given on page 4,
            // then again from the click on page 6.
            if ((k == 2 && clicked()) || k == 3 || (k == 4 && !clicked()) || (k == 6 && clicked()) || k == 7 || k == 8)
                game.selected = harvester;
            if (k == 4) {
                scriptDemoMove(h, 10, 5, 72, 28, t);
                // Tick 100 is 28 + 72, the end of the drive. The load then grows by one every two
                // ticks and reaches 29 at tick 159.
                if (t >= 100) {
                    h.harvesting = true;
                    h.spiceLoad = (t - 100) / 2;
                }
            }
            if (k >= 5 && k <= 7) {
                h.harvesting = true;
                h.spiceLoad = 52;
            }
            if (k == 8) {
                h.spiceLoad = 52;
                scriptDemoMove(h, 5, 2, 87, 27, t);
                // The drive ends at tick 114, when the machine docks. From 115 the load falls by
                // one per tick, from 52 to 8 at tick 159.
                if (t >= 27 + 87) h.dockedIn = refinery;
                if (t >= 115) h.spiceLoad = std::max(52 - (t - 115), 0);
            }
            break;
        }
        case AttackDefenceLesson: {
            add(Morvathen, Soldier, false, 3, 2);
            add(Morvathen, Motorcycle, false, 13, 1);
            const int tank = k < 10 ? add(house, HeavyTank, false, 9, 4) : add(house, HeavyTank, false, 7, 3);
            // The jeep is hit at tick 81 of page 4 and is left out from then on. Its index becomes
            // -1, so it must be checked before use.
            const bool jeepGone = k > 4 || (k == 4 && t >= 81);
            const int jeep = jeepGone ? -1 : add(Morvathen, Jeep, false, 6, 2);
            game.invalidateCaches();
            Entity& tk = game.entities[static_cast<size_t>(tank)];
            if ((k == 2 && clicked()) || k == 3 || (k == 4 && !clicked()) || (k == 7 && clicked()) || k == 8 ||
                (k == 9 && !clicked()) || (k == 10 && clicked()))
                game.selected = tank;
            if (k == 4 && clicked()) {
                // Map coordinates, without the + 1 that scriptDemoMove applies; (6, 2) is the
                // jeep's cell.
                tk.facing = facingTowards(tk, 6, 2);
                tk.target = jeep;
                // The shot leaves at page tick 35, the same tick at which drawLessonScene starts
                // the flying glow.
                if (t >= 35) tk.lastShotTick = game.tick - (t - 35);
                // Chosen as the target at the click: it blinks.
                if (jeep >= 0) game.entities[static_cast<size_t>(jeep)].targetedAt = game.tick - (t - scene.pointer.clickTick);
            }
            if (k == 9) scriptDemoMove(tk, 6, 3, 60, 28, t);
            // The tank is created anew on each call, so one toggle per call leaves it holding
            // rather than flipping back and forth. The click at 20 has already selected it.
            if (k == 10 && scene.pointer.keyTick >= 0 && t >= scene.pointer.keyTick) game.toggleHold();
            break;
        }
        default:
            break;
    }

    // Entities were added and moved after any lookup that filled the caches.
    game.invalidateCaches();
    if (scene.pointer.shown) {
        scene.at = demoPointerAt(scene.pointer, t);
        // Page 5 of the attack lesson shows the pointer but marks no cell under it.
        if (!(lesson == AttackDefenceLesson && k == 5)) scene.hover = demoCellAt(scene.at);
    }
    if (scene.console) {
        // The console is open only on pages 2 to 4 of the construction lesson, where the selection
        // is the yard.
        const int yard = game.selected;
        const int options = static_cast<int>(game.buildOptions(yard).size());
        // On page 2 the pointer still rests over the map, so the first option is chosen instead of
        // testing its position.
        scene.consoleSelection = k == 2 ? 0 : consoleCellAt(scene.at, options);
    }
    return scene;
}

// Stages the scene, then draws the battlefield, effects, side panel and pointer in that order, so
// the pointer ends up on top. Staging changes training.game, so the drawing calls must follow it.
void drawLessonScene(Training& training, Graphics& graphics, int k, const TrainingConsole& console, float alpha) {
    const LessonScene scene = stageLessonScene(training, k);
    const Game& game = training.game;
    const int t = training.stepTicks;
    graphics.drawBattlefield(game, trainingCameraX, trainingCameraY, trainingZoom, scene.hover, alpha, 720, {-1, -1});
    if (training.builtLesson == AttackDefenceLesson && k == 4) {
        if (t >= 35 && t < 81) {
            // The glow covers the way from tank to jeep in 46 ticks. Its centre, 28 in from the
            // corner, goes from (680, 360) to (440, 200), the spots the pointer script uses.
            const float f = static_cast<float>(t - 35) / 46;
            graphics.drawArt("glow", {652 - 240 * f, 332 - 160 * f, 56, 56}, 1);
        }
        // Five pictures of 9 ticks each, 203 to 207, centred on the jeep's cell. They start at the
        // tick when the jeep is removed.
        if (t >= 81 && t < 126) graphics.drawArt("rom/fx" + std::to_string(203 + (t - 81) / 9), {371, 131, 138, 138}, 1);
    }
    // An empty console callback falls back to the info panel, even while the script wants the
    // console open.
    if (scene.console && console)
        console(game, scene.consoleSelection);
    else
        graphics.drawInfoPanel(game, scene.hover);
    if (!scene.pointer.shown) return;
    const SDL_FPoint at = scene.at;
    graphics.drawArt("mouse", {at.x, at.y, 30, 39}, 1);
    // The button or key pressed, beside the pointer for 45 ticks.
    const auto badge = [&graphics, at, t](int since, const char* label) {
        // A tick of -1 means no press, and nothing is shown. A click at 48 shows the badge on
        // ticks 48 to 92, bright through 64 and dark afterwards.
        if (since < 0 || t < since || t >= since + 45) return;
        const bool pressed = t < since + 17;
        const SDL_FRect rect{at.x + 32, at.y + 13, 68, 33};
        graphics.drawKeycap(rect, pressed ? KeycapStyle::Primary : KeycapStyle::Dark);
        graphics.drawText(label, rect, 15, pressed ? 0x2D1D0F : goldText, 0.5f, false);
    };
    badge(scene.pointer.clickTick, scene.pointer.rightClick ? "ПКМ" : "ЛКМ");
    badge(scene.pointer.keyTick, "R");
}

// Swings between 0 and 1 about once every 35 ticks. It depends on stepTicks alone, so the arrow
// stops during a pause.
float Training::pulse() const { return 0.5f + 0.5f * std::sin(0.18f * static_cast<float>(stepTicks)); }

// Draws the arrow that points at a target centred on (cx, cy), with a frame in the terrain lesson.
// Dark parts go down before the light ones, which are smaller and leave a dark rim.
void Training::drawCallout(Graphics& graphics, float cx, float cy, float w, float h) const {
    const CalloutShape shape = calloutShape(cy, h, builtLesson == TerrainLesson, pulse());
    if (shape.framed) {
        graphics.outlineRect({cx - w / 2 - 6, shape.top - 2, w + 12, shape.height + 4}, 0x160B0A, 5);
        graphics.outlineRect({cx - w / 2 - 4, shape.top, w + 8, shape.height}, calloutLight, 2);
    }
    // f is the arrow's tail, on the side away from the box; the other parts are measured from it,
    // so the pulse moves the whole arrow.
    const float f = shape.base;
    const bool below = shape.arrowBelow;
    graphics.fillRect({cx - 5, below ? f - 14 : f, 10, 14}, calloutShadow, 255);
    graphics.fillRect({cx - 3, below ? f - 15 : f + 2, 6, 13}, calloutLight, 255);
    // Head bars narrow towards the box.
    const auto bar = [&graphics, cx, f, below](float width, float height, float distance, uint32_t rgb) {
        // Distances run from the tail towards the box, and the sign flips with the side. Below the
        // box the bar's own height comes off too, because a rectangle is given by its top edge.
        const float y = below ? f - distance - height : f + distance;
        graphics.fillRect({cx - width / 2, y, width, height}, rgb, 255);
    };
    // Bars one unit apart but 1.3 high overlap a little, so no gaps show in the head. Widths fall
    // from 28 to 4 here and from 20 to 2 in the light copy.
    for (int i = 0; i < 13; ++i) bar(static_cast<float>(28 - 2 * i), 1.3f, static_cast<float>(12 + i), calloutShadow);
    for (int i = 0; i < 10; ++i) bar(static_cast<float>(20 - 2 * i), 1.4f, static_cast<float>(13 + i), calloutLight);
}

// Paints one frame from step and stepTicks: the lesson's picture, its teaching marks, the text
// box, then the progress strip at the bottom. The comparisons between lessons rely on LessonKind
// being in course order.
void Training::draw(Graphics& graphics, const TrainingConsole& console, float alpha) {
    const TutorialStep& row = tutorialStep(step);
    const LessonKind lesson = lessonOfStep(step);
    // Covers a lesson whose map has not been built yet; the staging code reads builtLesson and
    // would otherwise play the wrong script.
    if (builtLesson != lesson) buildWorld(lesson);
    const int k = step - firstStepOfLesson(lesson);
    const bool titleOnly = *row.text == 0;

    if (lesson == CompletedLesson) {
        graphics.fillRect({0, 0, 1280, 720}, 0x04040C, 255);
        graphics.drawText(row.title, {50, 270, 1180, 120}, 44, goldText, 0.5f, false);
    } else if (lesson <= BuildingsLesson) {
        graphics.drawBattlefield(game, trainingCameraX, trainingCameraY, trainingZoom, noCell, 0, 720, {-1, -1});
        graphics.fillRect({0, 0, 1280, 720}, 0x150909, 31);
    } else {
        // A paused scene gets alpha 0, so nothing moves on between two ticks that will not follow.
        drawLessonScene(*this, graphics, k, console, paused ? 0 : alpha);
    }

    if (lesson == TerrainLesson && k > 0) {
        // The table holds screen columns and rows: (5, 2) has its centre at (440, 200).
        drawCallout(graphics, 80 * static_cast<float>(row.x) + 40, 80 * static_cast<float>(row.y) + 40, 77, 77);
    } else if (lesson == UnitsLesson && k > 0) {
        // Units add up page by page, seven to a row, and the newest one has the arrow. The + 1
        // skips the title page. Unit j = 8 sits at (311, 380).
        for (int j = 0; j < k; ++j) {
            const int type = tutorialStep(firstStepOfLesson(lesson) + 1 + j).object;
            const float cx = 148 + 163 * static_cast<float>(j % 7);
            const float cy = 202 + 178 * static_cast<float>(j / 7);
            const float w = unitSpriteSize(type, 136);
            graphics.drawProductIcon(type, {cx - w / 2, cy - w / 2, w, w}, 0, 0);
            // Small sprites are given at least 52, so the arrow keeps some distance from their
            // middle.
            if (j == k - 1) drawCallout(graphics, cx, cy, std::max(w, 52.0f), std::max(w, 52.0f));
        }
    } else if (lesson == BuildingsLesson && k > 0) {
        drawBuildingsPage(graphics, k);
    }

    if (lesson != CompletedLesson) {
        const bool blue = lesson >= ConstructionLesson;
        const uint32_t tint = blue ? 0x79D6FF : 0xACE66E;
        const KeycapStyle style = blue ? KeycapStyle::Blue : KeycapStyle::Green;
        if (titleOnly) {
            graphics.drawKeycap({162, 305, 956, 82}, style);
            graphics.drawText(row.title, {187, 310, 906, 72}, 30, tint, 0.5f, false);
        } else {
            float y = 502;
            // The box makes room for what the page is about. At 502 it would cover row 6, which
            // spans 480 to 560, so pages pointing there move it to the top, as does an open
            // console.
            if (lesson == ConstructionLesson && constructionConsoleOpen(k, stepTicks)) y = 5;
            if (lesson == TerrainLesson && row.y >= 6) y = 26;
            graphics.drawKeycap({162, y, 956, 116}, style);
            graphics.drawText(row.title, {187, y + 5, 906, 40}, 22, tint, 0.5f, false);
            graphics.fillRect({205, y + 45, 870, 1}, tint, 65);
            graphics.drawText(row.text, {189, y + 46, 902, 63}, 19, creamText, 0.5f, true);
        }
    }

    graphics.fillRect({0, 631, 1280, 89}, 0x0B0C16, 255);
    graphics.fillRect({0, 631, 1280, 3}, 0x483624, 255);
    // Whole pages plus the elapsed part of this one. Step 34 of 68 at its start fills 640 of 1280.
    // The cap matters on the last page, where stepTicks may run on past the page's length.
    const float page = std::min(static_cast<float>(stepTicks) / static_cast<float>(pageTicks(step)), 1.0f);
    graphics.fillRect({0, 631, (static_cast<float>(step) + page) * 1280 / tutorialStepCount, 3}, goldText, 255);
    graphics.drawText("ОБУЧЕНИЕ     " + std::to_string(step + 1) + "  /  " + std::to_string(tutorialStepCount),
                      {620, 648, 408, 52}, 19, goldText, 0.5f, false);
}

// Shows the buildings in groups on a floor of slabs, adding one per page, with the arrow on the
// newest.
void Training::drawBuildingsPage(Graphics& graphics, int k) const {
    const auto footprint = [this](int item, float x, float y) {
        const ItemStats& stats = game.campaign->itemStats(item);
        // The building grid starts at (320, 12) on the screen, separate from the map columns used
        // by the staged lessons.
        return SDL_FRect{80 * x + 320, 80 * y + 12, 80 * static_cast<float>(stats.width),
                         80 * static_cast<float>(stats.height)};
    };
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 8; ++j)
            graphics.drawProductIcon(structureItem(Slab), footprint(structureItem(Slab), static_cast<float>(j), static_cast<float>(i)), 1, 0);
    }
    const int first = firstStepOfLesson(BuildingsLesson);
    // A new group starts at pages 2, 8 and 13 and clears the one before, since their places
    // overlap. Page 10 draws entries 8, 9 and 10.
    const int group = k <= 7 ? 2 : k <= 12 ? 8 : 13;
    // Page 1 is about the slab itself, and the range from 2 to 1 is empty, so the bare floor
    // shows. The wall page stops at 14 because its sections are drawn below.
    for (int r = first + group; r <= first + std::min(k, 14); ++r) {
        const TutorialStep& s = tutorialStep(r);
        const SDL_FRect rect = footprint(structureItem(s.object), static_cast<float>(s.x), static_cast<float>(s.y));
        if (s.object == GunTurret)
            graphics.drawArt("rom/turret5", rect, 1);
        else if (s.object == RocketTurret)
            graphics.drawArt("rom/turret13", rect, 1);
        else
            graphics.drawProductIcon(structureItem(s.object), rect, 1, 0);
    }
    if (k == 15) {
        // The wall grows a section every 12 ticks and joins up as it grows.
        constexpr std::array<Cell, 3> sections = {Cell{0, 2}, Cell{0, 3}, Cell{1, 3}};
        // One section on ticks 0 to 11, two on 12 to 23, then all three.
        const int shown = std::min(stepTicks / 12 + 1, 3);
        const auto present = [shown, &sections](int x, int y) {
            for (int i = 0; i < shown; ++i) {
                if (sections[static_cast<size_t>(i)] == Cell{x, y}) return true;
            }
            return false;
        };
        for (int i = 0; i < shown; ++i) {
            const Cell c = sections[static_cast<size_t>(i)];
            // One bit per neighbour: 1 above, 2 right, 4 below, 8 left. With three sections shown,
            // (0, 2) gets 4, the corner (0, 3) gets 1 + 2 = 3, and (1, 3) gets 8. Sections not yet
            // shown do not count, so the pieces join as the wall grows.
            const int mask = (present(c.x, c.y - 1) ? 1 : 0) | (present(c.x + 1, c.y) ? 2 : 0) |
                             (present(c.x, c.y + 1) ? 4 : 0) | (present(c.x - 1, c.y) ? 8 : 0);
            graphics.drawArt("rom/wall" + std::to_string(mask),
                             {80 * static_cast<float>(c.x) + 320, 80 * static_cast<float>(c.y) + 12, 80, 80}, 1);
        }
        // shown is at least 1, so the index is valid; the arrow moves along with the latest
        // section.
        const Cell last = sections[static_cast<size_t>(shown - 1)];
        drawCallout(graphics, 80 * static_cast<float>(last.x) + 360, 80 * static_cast<float>(last.y) + 52, 76, 76);
        return;
    }
    const TutorialStep& row = tutorialStep(first + k);
    const ItemStats& stats = game.campaign->itemStats(structureItem(row.object));
    const float w = static_cast<float>(stats.width);
    const float h = static_cast<float>(stats.height);
    // The arrow aims at the middle of the footprint. A 2 by 2 building at (4, 0) has its centre at
    // (720, 92) and a target size of 154 by 154.
    drawCallout(graphics, (static_cast<float>(row.x) + w / 2) * 80 + 320, (static_cast<float>(row.y) + h / 2) * 80 + 12,
                80 * w - 6, 80 * h - 6);
}

void App::drawTrainingKeys() {
    // On step 0 there is no earlier page to return to, and that is the one case where the last
    // argument is true.
    drawButton(trainingBackRect, "НАЗАД", 16, 11, KeycapStyle::Normal, training.step == 0);
    // Label and icon name what a press will do, so they swap with the paused flag.
    drawButton(trainingPauseRect, training.paused ? "ПРОДОЛЖИТЬ" : "ПАУЗА", 16, training.paused ? 1 : 0,
               KeycapStyle::Normal, false);
    drawButton(trainingNextRect, "ДАЛЕЕ", 16, 1, KeycapStyle::Primary, false);
    drawButton(trainingMenuRect, "В МЕНЮ", 16, 4, KeycapStyle::Normal, false);
}

}  // namespace zerl
