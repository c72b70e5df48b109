// ConstCountry: the countries and states the account details page offers, by two-letter code and display text.
#include "Game/Const/ConstItem.h"

struct Place {
    char code[3]; // two letters, zero-terminated
    u32  nameText;
};

// The page's own order; a few codes appear twice, as the page lists them.
static const Place s_country[CONST_COUNTRIES] = {
    { "AF", 203 }, { "AL", 204 }, { "DZ", 205 }, { "AD", 206 }, { "AR", 207 }, { "AU", 208 }, { "AT", 209 },
    { "BY", 210 }, { "BE", 211 }, { "BA", 212 }, { "BR", 213 }, { "BG", 214 }, { "CA", 215 }, { "CL", 216 },
    { "CN", 217 }, { "CO", 218 }, { "CR", 219 }, { "HR", 220 }, { "CY", 221 }, { "CZ", 222 }, { "DK", 223 },
    { "EC", 224 }, { "EG", 225 }, { "SV", 226 }, { "EE", 227 }, { "FO", 228 }, { "FI", 229 }, { "FR", 230 },
    { "DE", 231 }, { "GI", 232 }, { "GR", 233 }, { "GL", 234 }, { "HK", 235 }, { "HU", 236 }, { "IS", 237 },
    { "IN", 238 }, { "ID", 239 }, { "IE", 240 }, { "IL", 241 }, { "IT", 242 }, { "JP", 243 }, { "JO", 244 },
    { "KP", 245 }, { "KR", 246 }, { "LV", 247 }, { "LB", 248 }, { "LI", 249 }, { "LT", 250 }, { "LU", 251 },
    { "MK", 252 }, { "MY", 253 }, { "MT", 254 }, { "MX", 255 }, { "MD", 256 }, { "MC", 257 }, { "MA", 258 },
    { "NL", 259 }, { "NZ", 260 }, { "NO", 261 }, { "PK", 262 }, { "PE", 263 }, { "PH", 264 }, { "PL", 265 },
    { "PT", 266 }, { "PR", 267 }, { "RO", 268 }, { "RU", 269 }, { "SM", 270 }, { "SA", 271 }, { "RS", 272 },
    { "SG", 273 }, { "SK", 274 }, { "SI", 275 }, { "ZA", 276 }, { "ES", 277 }, { "SE", 278 }, { "CH", 279 },
    { "TW", 280 }, { "TH", 281 }, { "TR", 282 }, { "UM", 283 }, { "UA", 284 }, { "AE", 285 }, { "GB", 286 },
    { "US", 287 }, { "VA", 288 }, { "VE", 289 }, { "ME", 290 }, { "AO", 291 }, { "AG", 292 }, { "AM", 293 },
    { "AW", 294 }, { "AZ", 295 }, { "BS", 296 }, { "BH", 297 }, { "BD", 298 }, { "BB", 299 }, { "BZ", 300 },
    { "BJ", 301 }, { "BM", 302 }, { "BO", 303 }, { "BW", 304 }, { "BN", 305 }, { "BF", 306 }, { "BI", 307 },
    { "KH", 308 }, { "CM", 309 }, { "CV", 310 }, { "KY", 311 }, { "TD", 312 }, { "CG", 313 }, { "CU", 314 },
    { "DJ", 315 }, { "DM", 316 }, { "DO", 317 }, { "ET", 318 }, { "FK", 319 }, { "FJ", 320 }, { "GF", 321 },
    { "PF", 322 }, { "GA", 323 }, { "GM", 324 }, { "GH", 325 }, { "GD", 326 }, { "GP", 327 }, { "GT", 328 },
    { "GN", 329 }, { "GY", 330 }, { "HT", 331 }, { "AN", 332 }, { "HN", 333 }, { "IR", 334 }, { "IQ", 335 },
    { "CI", 336 }, { "JM", 337 }, { "KZ", 338 }, { "KE", 339 }, { "KW", 340 }, { "KG", 341 }, { "LA", 342 },
    { "LS", 343 }, { "LY", 344 }, { "MO", 345 }, { "MG", 346 }, { "MW", 347 }, { "MV", 348 }, { "MQ", 349 },
    { "MR", 350 }, { "MU", 351 }, { "YT", 352 }, { "MN", 353 }, { "MZ", 354 }, { "MM", 355 }, { "NA", 356 },
    { "NP", 357 }, { "AN", 358 }, { "NC", 359 }, { "NI", 360 }, { "NE", 361 }, { "NG", 362 }, { "OM", 363 },
    { "PA", 364 }, { "PG", 365 }, { "PY", 366 }, { "QA", 367 }, { "RW", 368 }, { "LC", 369 }, { "SV", 370 },
    { "SN", 371 }, { "SC", 372 }, { "SK", 373 }, { "SO", 374 }, { "LK", 375 }, { "KN", 376 }, { "LC", 377 },
    { "VC", 378 }, { "SD", 379 }, { "SR", 380 }, { "PF", 381 }, { "TJ", 382 }, { "TZ", 383 }, { "AU", 384 },
    { "TG", 385 }, { "TO", 386 }, { "TT", 387 }, { "TN", 388 }, { "TM", 389 }, { "TV", 390 }, { "UG", 391 },
    { "UY", 392 }, { "UZ", 393 }, { "VU", 394 }, { "VN", 395 }, { "YE", 396 }, { "ZM", 397 }, { "ZW", 398 },
};

static const Place s_state[CONST_STATES] = {
    { "AL", 40400 }, { "AK", 40401 }, { "AS", 40402 }, { "AZ", 40403 }, { "AR", 40404 }, { "CA", 40405 },
    { "CZ", 40406 }, { "CO", 40407 }, { "CT", 40408 }, { "DE", 40409 }, { "DC", 40410 }, { "FL", 40411 },
    { "GA", 40412 }, { "GU", 40413 }, { "HI", 40414 }, { "ID", 40415 }, { "IL", 40416 }, { "IN", 40417 },
    { "IA", 40418 }, { "KS", 40419 }, { "KY", 40420 }, { "LA", 40421 }, { "ME", 40422 }, { "MP", 40423 },
    { "MD", 40424 }, { "MA", 40425 }, { "MI", 40426 }, { "MN", 40427 }, { "MS", 40428 }, { "MO", 40429 },
    { "MT", 40430 }, { "NE", 40431 }, { "NV", 40432 }, { "NH", 40433 }, { "NJ", 40434 }, { "NM", 40435 },
    { "NY", 40436 }, { "NC", 40437 }, { "ND", 40438 }, { "OH", 40439 }, { "OK", 40440 }, { "OR", 40441 },
    { "PA", 40442 }, { "PR", 40443 }, { "RI", 40444 }, { "SC", 40445 }, { "SD", 40446 }, { "TN", 40447 },
    { "TX", 40448 }, { "UT", 40449 }, { "VT", 40450 }, { "VI", 40451 }, { "VA", 40452 }, { "WA", 40453 },
    { "WV", 40454 }, { "WI", 40455 }, { "WY", 40456 }, { "AE", 40457 }, { "AA", 40458 }, { "AP", 40459 },
    { "Ot", 40460 },
};

const char * ConstCountryGetCode (unsigned index) {
    return index < arrsize(s_country) ? s_country[index].code : nullptr;
}

const u32 * ConstCountryGetName (unsigned index) {
    return index < arrsize(s_country) ? &s_country[index].nameText : nullptr;
}

const char * ConstStateGetCode (unsigned index) {
    return index < arrsize(s_state) ? s_state[index].code : nullptr;
}

const u32 * ConstStateGetName (unsigned index) {
    return index < arrsize(s_state) ? &s_state[index].nameText : nullptr;
}
