"use strict";
// Draws the history page from the JSON in #data. Every text of the history is set with textContent,
// so a nickname or a tank name is shown as the characters it holds and never read as markup.
(function () {
  const data = JSON.parse(document.getElementById("data").textContent);
  const $ = (id) => document.getElementById(id);

  function element(tag, text, className) {
    const node = document.createElement(tag);
    if (text !== undefined && text !== null) node.textContent = String(text);
    if (className) node.className = className;
    return node;
  }

  const dash = "\u2013";
  const percent = (v) => (v === null || v === undefined ? dash : v.toFixed(1) + " %");
  const whole = (v) => (v === null || v === undefined ? dash : String(Math.round(v)));
  const when = (iso) => (iso ? iso.replace("T", " ").replace("Z", " UTC") : dash);
  const winRate = (t) => (t.with_outcome > 0 ? (100 * t.wins) / t.with_outcome : null);
  const avgDamage = (t) => (t.with_damage > 0 ? t.damage / t.with_damage : null);

  function fact(list, label, value) {
    list.appendChild(element("dt", label));
    list.appendChild(element("dd", value));
  }

  // cells: [text, sort value, is text]; a table whose header says data-sort sorts by a click
  function fillTable(table, header, rows) {
    const head = table.createTHead().insertRow();
    header.forEach((label, column) => {
      const th = element("th", label, "sortable");
      th.addEventListener("click", () => sortBy(table, column, th));
      head.appendChild(th);
    });
    const body = table.createTBody();
    rows.forEach((cells) => {
      const tr = body.insertRow();
      cells.forEach(([text, value, isText]) => {
        const td = element("td", text, isText ? "text" : "");
        td.dataset.value = value === null || value === undefined ? "" : String(value);
        tr.appendChild(td);
      });
    });
    table.dataset.rows = String(rows.length);
  }

  function sortBy(table, column, th) {
    const order = th.dataset.order === "desc" ? "asc" : "desc";
    for (const other of table.tHead.rows[0].cells) delete other.dataset.order;
    th.dataset.order = order;
    const body = table.tBodies[0];
    const rows = Array.from(body.rows);
    const key = (row) => row.cells[column].dataset.value;
    rows.sort((a, b) => {
      const x = key(a), y = key(b);
      const nx = x === "" ? -Infinity : Number(x), ny = y === "" ? -Infinity : Number(y);
      const c = !isNaN(nx) && !isNaN(ny) ? nx - ny : x.localeCompare(y);
      return order === "asc" ? c : -c;
    });
    rows.forEach((row) => body.appendChild(row));
  }

  const tallyCells = (t) => [
    [t.battles, t.battles],
    [t.wins, t.wins],
    [percent(winRate(t)), winRate(t)],
    [whole(avgDamage(t)), avgDamage(t)],
  ];

  // ---- header
  const facts = $("facts");
  fact(facts, "Publisher", data.publisher);
  fact(facts, "Region", data.region || dash);
  fact(facts, "Player", data.nickname === null ? dash : data.nickname);
  fact(facts, "Battles recorded", data.battles);
  fact(facts, "Battles with an outcome", data.with_outcome);
  fact(facts, "First capture", when(data.first_capture));
  fact(facts, "Last capture", when(data.last_capture));
  document.body.dataset.battles = String(data.battles);
  document.body.dataset.withOutcome = String(data.with_outcome);

  const charts = [];
  const common = { animation: false, responsive: true, maintainAspectRatio: false, normalized: true };
  function chart(canvasId, config) {
    config.options = Object.assign({}, common, config.options || {});
    charts.push(new Chart($(canvasId), config));
  }

  if (data.battles === 0) {
    $("empty").hidden = false;
    for (const section of document.querySelectorAll("section")) section.hidden = true;
  } else {
    // ---- battles and win rate by day
    chart("chart-days", {
      data: {
        labels: data.days.map((d) => d.day),
        datasets: [
          { type: "bar", label: "Battles", data: data.days.map((d) => d.battles), yAxisID: "y",
            backgroundColor: "rgba(66, 133, 244, 0.7)", maxBarThickness: 48 },
          { type: "line", label: "Win rate %", data: data.days.map((d) => winRate(d)), yAxisID: "rate",
            borderColor: "rgb(230, 124, 30)", backgroundColor: "rgb(230, 124, 30)", spanGaps: true },
        ],
      },
      options: {
        scales: {
          y: { beginAtZero: true, ticks: { precision: 0 }, title: { display: true, text: "battles" } },
          rate: { position: "right", min: 0, max: 100, grid: { drawOnChartArea: false },
                  title: { display: true, text: "win rate %" } },
        },
      },
    });
    fillTable($("recent"), ["Last", "Battles", "Wins", "Win rate", "Avg damage"],
              data.recent.map((r) => [["last " + r.window, r.window], ...tallyCells(r)]));

    // ---- damage per battle
    if (data.damage.length > 0) {
      chart("chart-damage", {
        type: "line",
        data: {
          datasets: [
            { label: "Damage", data: data.damage.map((p) => ({ x: p.battle, y: p.damage })), showLine: false,
              pointRadius: 2, borderColor: "rgba(66, 133, 244, 0.6)", backgroundColor: "rgba(66, 133, 244, 0.6)" },
            { label: "20-battle average", pointRadius: 0, borderWidth: 2, borderColor: "rgb(219, 68, 55)",
              data: data.damage.filter((p) => p.average !== null).map((p) => ({ x: p.battle, y: p.average })) },
          ],
        },
        options: {
          parsing: false,
          scales: { x: { type: "linear", ticks: { precision: 0 }, title: { display: true, text: "battle" } },
                    y: { beginAtZero: true, title: { display: true, text: "damage" } } },
        },
      });
    } else {
      $("chart-damage").parentNode.hidden = true;
    }
    $("damage-note").textContent = data.damage.length + (data.damage.length === 1 ? " battle" : " battles") +
      " with a stored damage" +
      (data.damage.length < data.battles ? " (the others are left out)" : "");

    // ---- tanks
    fillTable($("tanks"), ["Tank", "Battles", "Wins", "Win rate", "Avg damage"],
              data.tanks.map((t) => [[t.name, t.name, true], ...tallyCells(t)]));

    // ---- players met
    fillTable($("players"), ["Player", "Clan", "Battles with", "Battles against", "Win rate with", "Win rate against"],
              data.players.map((p) => [
                [p.nickname === null ? "#" + p.account_id : p.nickname, p.nickname, true],
                [p.clan === null ? "" : p.clan, p.clan, true],
                [p.with.battles, p.with.battles], [p.against.battles, p.against.battles],
                [percent(winRate(p.with)), winRate(p.with)], [percent(winRate(p.against)), winRate(p.against)],
              ]));

    // ---- sessions, newest first
    fillTable($("sessions"), ["Start", "Battles", "Wins", "Win rate", "Avg damage"],
              data.sessions.slice().reverse().map((s) => [[when(s.start), s.start, true], ...tallyCells(s)]));

    // ---- the win chance's reliability
    const rel = data.reliability;
    $("k-in-use").textContent = rel.fitted_on > 0
      ? "k in use: " + rel.k.toFixed(4) + " (fitted on " + rel.fitted_on + " battles)"
      : "k in use: 1 (default)";
    if (rel.battles > 0) {
      $("brier").textContent = "Brier score: model " + rel.brier.toFixed(4) + ", constant 50 % " +
        rel.constant_brier.toFixed(4) + " (" + rel.battles + " battles with a win or a loss and both rosters)";
      const bins = rel.bins.filter((b) => b.battles > 0);
      chart("chart-reliability", {
        type: "scatter",
        data: {
          datasets: [
            { label: "Observed", data: bins.map((b) => ({ x: 100 * b.predicted, y: 100 * b.observed })),
              pointRadius: bins.map((b) => 3 + Math.min(9, Math.sqrt(b.battles) / 3)),
              backgroundColor: "rgb(15, 157, 88)" },
            { label: "Perfect", type: "line", data: [{ x: 0, y: 0 }, { x: 100, y: 100 }], pointRadius: 0,
              borderDash: [6, 4], borderColor: "rgba(136, 136, 136, 0.8)" },
          ],
        },
        options: {
          scales: { x: { type: "linear", min: 0, max: 100, title: { display: true, text: "predicted %" } },
                    y: { min: 0, max: 100, title: { display: true, text: "observed win share %" } } },
        },
      });
    } else {
      $("brier").textContent = "No battle to score: the history holds no win or loss with both rosters.";
      $("chart-reliability").parentNode.hidden = true;
    }
    fillTable($("bins"), ["Shown chance", "Predicted", "Observed", "Battles"],
              rel.bins.map((b) => [[b.from + "\u2013" + b.to + " %", b.from],
                                   [b.battles ? (100 * b.predicted).toFixed(1) + " %" : dash, b.battles ? b.predicted : null],
                                   [b.battles ? (100 * b.observed).toFixed(1) + " %" : dash, b.battles ? b.observed : null],
                                   [b.battles, b.battles]]));
  }

  // Ready once the charts are on screen: each canvas says whether any pixel was drawn on it.
  function painted(canvas) {
    const { width, height } = canvas;
    if (!width || !height) return false;
    const pixels = canvas.getContext("2d").getImageData(0, 0, width, height).data;
    for (let i = 3; i < pixels.length; i += 4) if (pixels[i] !== 0) return true;
    return false;
  }
  // Frames are not always produced for a page with nothing to paint, so a timer finishes too.
  let finished = false;
  function finish() {
    if (finished) return;
    finished = true;
    let drawn = 0;
    for (const c of charts) {
      const ok = painted(c.canvas);
      c.canvas.dataset.drawn = ok ? "1" : "0";
      drawn += ok ? 1 : 0;
    }
    document.body.dataset.charts = String(drawn);
    document.body.dataset.readyAt = String(Math.round(performance.now())); // ms since navigation
    document.body.dataset.ready = "1";
  }
  requestAnimationFrame(() => requestAnimationFrame(finish));
  setTimeout(finish, 500);
})();
