// The browser build, end to end in headless Chromium, as a player on a phone would meet it:
//  1. opens the page on a 360 x 640 phone screen at device pixel ratio 3 with touch;
//  2. plays level 1 by sending the stored solution's strokes as real touch events (the strokes
//     are world points; the page turns them into page points through the game's camera);
//  3. waits for the win and for the progress to reach the browser's storage;
//  4. checks that audio was locked until the first touch and runs after it, and that the game
//     stops while the tab is hidden;
//  5. reloads the page and checks that the game comes back on level 2;
//  6. saves screenshots (the loader, level 1 in play, the win, and level 2 on two phone sizes).
//
//   node web/test/browser-test.mjs [--site build/web/site] [--out build/web/test-output]
//                                  [--docs docs/images]   (also copies the phone screenshots there)
// Prints "N passed, N failed" and exits non-zero on any failure.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { startServer } from "../serve.mjs";
import { Browser, sleep, waitFor } from "./cdp.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, "..", "..");
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const site = path.resolve(option("--site", path.join(repo, "build", "web", "site")));
const out = path.resolve(option("--out", path.join(repo, "build", "web", "test-output")));
const docs = option("--docs", null);
const verbose = args.includes("--verbose");

const results = [];
function check(name, ok, detail = "") {
  results.push({ name, ok });
  console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ` (${detail})` : ""}`);
  return ok;
}

// The phones: CSS size and device pixel ratio (a 1080 x 1920 and a 1170 x 2532 screen).
const PHONE = { width: 360, height: 640, dpr: 3 };
const TALL_PHONE = { width: 390, height: 844, dpr: 3, safeArea: "47,34" };

async function usePhone(page, phone) {
  await page.send("Emulation.setDeviceMetricsOverride", {
    width: phone.width,
    height: phone.height,
    deviceScaleFactor: phone.dpr,
    mobile: true,
    screenOrientation: { type: "portraitPrimary", angle: 0 },
  });
  await page.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
}

const state = (page) => page.evaluate("window.Module && Module.calledRun && Module._cupfall_state ? JSON.parse(UTF8ToString(Module._cupfall_state())) : null");
const audioState = (page) => page.evaluate("Module.cupfallAudio ? Module.cupfallAudio.state() : 'none'");

async function open(page, url) {
  await page.send("Page.navigate", { url });
  return waitForGame(page);
}

function waitForGame(page) {
  return waitFor(
    "the game scene",
    async () => {
      const s = await state(page).catch(() => null);
      if (s && s.error) throw new Error(`the game did not start: ${s.error}`);
      return s && s.booted && s.scene === "Game" && s.chunk !== undefined ? s : null;
    },
    90000,
  );
}

// Page point of a world point (CSS pixels in the viewport).
async function toPage(page, p) {
  return page.evaluate(`(() => {
    const r = Module.canvas.getBoundingClientRect();
    const q = JSON.parse(UTF8ToString(Module._cupfall_world_to_page(${p[0]}, ${p[1]})));
    return q && [r.left + q[0], r.top + q[1]];
  })()`);
}

const touch = (page, type, xy) =>
  page.send("Input.dispatchTouchEvent", {
    type,
    touchPoints: type === "touchEnd" ? [] : [{ x: xy[0], y: xy[1], id: 1, radiusX: 4, radiusY: 4, force: 1 }],
  });

// One stroke as a finger draws it: the points every `step` world units, one move per frame.
function strokePath(stroke) {
  const step = stroke.step || 0.35;
  const pts = [stroke.points[0]];
  for (let i = 1; i < stroke.points.length; i++) {
    const [ax, ay] = stroke.points[i - 1];
    const [bx, by] = stroke.points[i];
    const n = Math.max(1, Math.ceil(Math.hypot(bx - ax, by - ay) / step));
    for (let k = 1; k <= n; k++) pts.push([ax + ((bx - ax) * k) / n, ay + ((by - ay) * k) / n]);
  }
  return pts;
}

async function playSolution(page, solution) {
  for (const [i, stroke] of solution.strokes.entries()) {
    const s = await waitFor(
      `chunk ${stroke.chunk} to take stroke ${i}`,
      async () => {
        const st = await state(page);
        return st.ready && st.chunk === stroke.chunk ? st : null;
      },
      30000,
    );
    await sleep(250); // the camera comes to rest, as a player's eye would wait
    const pts = strokePath(stroke);
    let last = await toPage(page, pts[0]);
    await touch(page, "touchStart", last);
    for (const p of pts.slice(1)) {
      await sleep(16);
      last = await toPage(page, p);
      await touch(page, "touchMove", last);
    }
    await sleep(16);
    await touch(page, "touchEnd", last);
    if (s.lasso) {
      // The loop closes on release; a finger held down then tightens it.
      await sleep(100);
      await touch(page, "touchStart", last);
      const until = Date.now() + 1000 * (stroke.hold !== undefined ? stroke.hold : 12);
      await waitFor("the lasso to finish squeezing", async () => Date.now() > until || !(await state(page)).squeezing, 60000);
      await touch(page, "touchEnd", last);
    }
  }
}

async function main() {
  if (!fs.existsSync(path.join(site, "index.html"))) {
    console.error(`browser test: no build in ${site} (./run web --build-only)`);
    process.exit(2);
  }
  const solution = JSON.parse(fs.readFileSync(path.join(repo, "data", "Solutions", "0.json"), "utf8"));
  fs.mkdirSync(out, { recursive: true });
  const server = await startServer(site, 0);
  const base = `http://127.0.0.1:${server.address().port}/`;
  // The server: the type browsers need to stream-compile, and nothing outside the site folder.
  const wasm = await fetch(`${base}cupfall.wasm`, { method: "HEAD" });
  check("the server sends the WebAssembly as application/wasm", wasm.headers.get("content-type") === "application/wasm",
    wasm.headers.get("content-type"));
  const outside = await Promise.all(["/../CMakeCache.txt", "/%2e%2e/CMakeCache.txt", "/..%2fCMakeCache.txt"].map(
    (p) => new Promise((resolve) => http.get({ host: "127.0.0.1", port: server.address().port, path: p },
      (r) => { r.resume(); resolve(r.statusCode); }).on("error", () => resolve(0)))));
  check("the server refuses paths outside its folder", outside.every((c) => c === 404), outside.join(","));
  const browserLog = [];
  const browser = await Browser.launch({
    // WebGL2 on the CPU; audio stays locked until a gesture, as on a phone.
    args: ["--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--autoplay-policy=document-user-activation-required"],
    log: (t) => browserLog.push(t),
  });
  let page;
  try {
    page = await browser.newPage();
    await page.send("Page.enable");
    await page.send("Runtime.enable");
    await usePhone(page, PHONE);

    // The first load on a slow line: the loader's bar shows how far the download is.
    await page.send("Network.enable");
    await page.send("Network.emulateNetworkConditions", {
      offline: false, latency: 40, downloadThroughput: 2 * 1024 * 1024, uploadThroughput: 1024 * 1024,
    });
    const started = Date.now();
    await page.send("Page.navigate", { url: base });
    const fill = () => page.evaluate("parseFloat((document.getElementById('fill') || {style: {}}).style.width) || 0");
    const partial = await waitFor("the loader's bar to move", async () => {
      const f = await fill();
      return f >= 10 && f <= 80 ? f : null;
    }, 30000, 20).catch(() => null);
    if (partial) await page.screenshot(path.join(out, "loading-1080x1920.png"));
    check("the loader shows the download's progress", partial !== null, partial !== null ? `${partial} %` : "no partial bar seen");
    await page.send("Network.emulateNetworkConditions", {
      offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1,
    });
    let s = await waitForGame(page);
    check("the page boots into the game scene", true, `${((Date.now() - started) / 1000).toFixed(1)} s on a 2 MB/s line`);
    const hiddenLoader = await page.evaluate("document.getElementById('loader').classList.contains('done')");
    check("the loader goes away once the game is up", hiddenLoader);
    check("the canvas draws at the device pixel ratio", s.screen[0] === 1080 && s.screen[1] === 1920, `${s.screen.join("x")}`);
    check("a fresh profile starts at level 1", s.levelIndex === 0, `levelIndex ${s.levelIndex}`);
    const scrolled = await page.evaluate("document.scrollingElement.scrollHeight <= innerHeight && getComputedStyle(document.body).touchAction");
    check("the page cannot scroll or zoom", scrolled === "none", String(scrolled));
    const before = await audioState(page);
    check("audio waits for the first touch", before === "suspended", before);

    await playSolution(page, solution);
    await sleep(1200);
    await page.screenshot(path.join(out, "play-1080x1920.png"));
    console.log(`     (a frame of level 1 in play costs ${(await state(page)).frameMs.toFixed(2)} ms in this browser)`);
    s = await waitFor("the win", async () => {
      const st = await state(page);
      if (st.fails > 0) throw new Error("the level failed");
      return st.wins > 0 ? st : null;
    }, 90000);
    check("level 1 is won with the stored solution's touches", s.wins === 1);
    await page.screenshot(path.join(out, "win-1080x1920.png"));
    const after = await audioState(page);
    check("audio runs after the first touch", after === "running", after);
    s = await waitFor("the progress to be stored", async () => {
      const st = await state(page);
      return st.storedLevelIndex === 1 && st.storageFlushes > 0 ? st : null;
    }, 10000).catch(() => state(page));
    check("the progress is saved to the browser's storage", s.storedLevelIndex === 1 && s.storageFlushes > 0,
      `stored level ${s.storedLevelIndex}, ${s.storageFlushes} flushes`);

    // A hidden tab: the page reports it, the game stops; shown again, it goes on.
    await page.evaluate(`(() => {
      Object.defineProperty(document, "hidden", {configurable: true, get: () => true});
      Object.defineProperty(document, "visibilityState", {configurable: true, get: () => "hidden"});
      document.dispatchEvent(new Event("visibilitychange"));
    })()`);
    await sleep(100);
    const t0 = (await state(page)).time;
    await sleep(500);
    const hidden = await state(page);
    check("the game pauses while the tab is hidden", hidden.paused && hidden.time === t0, `time ${t0} -> ${hidden.time}`);
    await page.evaluate(`(() => {
      delete document.hidden; delete document.visibilityState;
      document.dispatchEvent(new Event("visibilitychange"));
    })()`);
    await sleep(300);
    const shown = await state(page);
    check("the game goes on when the tab shows again", !shown.paused && shown.time > t0);

    s = await open(page, base);
    check("after a reload the game comes back on level 2", s.levelIndex === 1 && s.sessionLevel === 1,
      `levelIndex ${s.levelIndex}, session ${s.sessionLevel}`);
    await sleep(1500);
    await page.screenshot(path.join(out, "phone-1080x1920.png"));

    await usePhone(page, TALL_PHONE);
    s = await open(page, `${base}?safe-area=${TALL_PHONE.safeArea}`);
    const [top, bottom] = TALL_PHONE.safeArea.split(",").map(Number);
    const wantSafe = [0, bottom * 3, 1170, 2532 - (top + bottom) * 3];
    check("a tall phone draws at 1170 x 2532 with its safe area", s.screen[0] === 1170 && s.screen[1] === 2532 &&
      JSON.stringify(s.safeArea) === JSON.stringify(wantSafe), `${s.screen.join("x")}, safe ${s.safeArea.join(",")}`);
    await sleep(1500);
    await page.screenshot(path.join(out, "phone-1170x2532.png"));
    if (docs) {
      fs.mkdirSync(docs, { recursive: true });
      for (const f of ["play-1080x1920.png", "phone-1170x2532.png", "loading-1080x1920.png"])
        fs.copyFileSync(path.join(out, f), path.join(docs, `web-${f}`));
    }
  } catch (e) {
    check("the browser test ran to its end", false, e.message);
    if (page) await page.screenshot(path.join(out, "failure.png")).catch(() => {});
  } finally {
    if (page && (verbose || results.some((r) => !r.ok))) {
      console.log("--- page console ---");
      for (const line of page.console.slice(-60)) console.log(line);
    }
    await browser.close();
    server.close();
  }
  const failed = results.filter((r) => !r.ok).length;
  console.log(`screenshots in ${out}`);
  console.log(`${results.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  console.log("0 passed, 1 failed");
  process.exit(1);
});
